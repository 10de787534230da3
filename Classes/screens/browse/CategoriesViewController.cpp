/*
 * Lists the model's snapshot categories and opens a CategoryViewController for the one chosen.
 */
#include "screens/browse/CategoriesViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/CategoryViewController.h"
#include "screens/browse/SnapshotRow.h"

CategoriesViewController::CategoriesViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Categories"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->allCategories(); },
        [](const QString& category) {
            // The category's snapshots are looked up whenever its row is built. A single one is
            // named, as in "1 snapshot: Evening"; four give just "4 snapshots".
            return subtitleRow(
                category, SnapshotRow::countPhrase(ApplicationModel::sharedModel()->snapshotsWithCategory(category)));
        },
        [](const QString& category) -> ViewController* {
            auto* next = new CategoryViewController;
            // The new screen has no category until this call, which also gives it its title.
            next->setCategory(category);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
