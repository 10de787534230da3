/*
 * Keeps a favourite button in step with an object's mark. The state of one installed star lives in
 * a shared Star held by the button's action; each tap runs flip, which calls show to put up a new
 * button holding the same Star.
 */
#include "screens/common/FavoriteStar.h"

#include <QPointer>

#include "platform/NotificationCenter.h"
#include "ui/ViewController.h"

namespace {
struct Star {
    // Becomes null when the screen is deleted, so the star neither keeps the screen alive nor
    // reaches a dead one.
    QPointer<ViewController> screen;
    std::function<bool()> isFavorite;
    std::function<void(bool)> setFavorite;
    QString notification;
};

// Declared ahead because show and flip refer to each other.
void show(const std::shared_ptr<Star>& star, bool favorite);

void flip(std::shared_ptr<Star> star) { // a copy: showing the new star drops the old button and its hold on `star`
    ViewController* screen = star->screen;
    if (!screen)
        return;
    // Read from the object and not from the button, so a mark changed elsewhere is flipped from
    // its present state.
    const bool favorite = !star->isFavorite();
    show(star, favorite);
    if (star->setFavorite)
        star->setFavorite(favorite);
    if (!star->notification.isEmpty())
        NotificationCenter::defaultCenter().postNotification(star->notification, screen);
}

void show(const std::shared_ptr<Star>& star, bool favorite) {
    star->screen->setRightBarButtonItem(FavoriteStar::item(favorite, [star] { flip(star); }));
}
} // namespace

BarButtonItem FavoriteStar::item(bool favorite, std::function<void()> action) {
    BarButtonItem star;
    star.title = title;
    star.imageName = favorite ? QStringLiteral("star-small-yellow.png") : QStringLiteral("star-small.png");
    star.bordered = true;
    star.checkable = true;
    star.checked = favorite;
    star.action = std::move(action);
    return star;
}

void FavoriteStar::install(ViewController* screen, std::function<bool()> isFavorite,
                           std::function<void(bool)> setFavorite, const QString& notification) {
    if (!screen || !isFavorite)
        return;
    auto star = std::make_shared<Star>(Star{screen, std::move(isFavorite), std::move(setFavorite), notification});
    show(star, star->isFavorite());
}
