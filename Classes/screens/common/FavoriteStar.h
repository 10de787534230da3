#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "ui/BarButtonItem.h"

class ViewController;

// The favourite star of a device, snapshot, trigger, camera or recorder screen: the navigation
// bar's right-hand button showing whether the object is a favourite, which flips the mark when
// tapped. To assistive tools it is the checkable button "Favorite", checked when marked.
class FavoriteStar {
public:
    static inline const QString title = QStringLiteral("Favorite");

    // The star for a mark: "star-small-yellow.png" when set, "star-small.png" when not.
    static BarButtonItem item(bool favorite, std::function<void()> action);

    // Puts the star for the mark `isFavorite` reads (the object's own mark, which FavoritesManager
    // holds by its identifier and account) on the screen's bar. A tap replaces the star by the one
    // for the flipped mark, flips the mark with `setFavorite` (the object's own setter, which
    // records it and posts "favorites_changed"), and then posts `notification` (when one is named)
    // with the screen as the notification's object.
    static void install(ViewController* screen, std::function<bool()> isFavorite, std::function<void(bool)> setFavorite,
                        const QString& notification);
    template <typename Object>
    static void install(ViewController* screen, const std::shared_ptr<Object>& object, const QString& notification) {
        if (!object)
            return;
        std::weak_ptr<Object> weak = object;
        install(
            screen,
            [weak] {
                const auto held = weak.lock();
                return held && held->favorite();
            },
            [weak](bool favorite) {
                if (const auto held = weak.lock())
                    held->setFavorite(favorite);
            },
            notification);
    }
};
