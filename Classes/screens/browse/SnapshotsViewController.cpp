/*
 * Feeds OptionsViewController with three option names and three static functions that turn a name
 * into its detail line, its image and its screen. The name is the one key they share, so an option
 * added to the constructor's list needs a branch in each function. Counts are read from the shared
 * ApplicationModel at each call and are not kept here.
 */
#include "screens/browse/SnapshotsViewController.h"

#include "model/ApplicationModel.h"
#include "screens/browse/AllSnapshotsViewController.h"
#include "screens/browse/CategoriesViewController.h"
#include "screens/browse/SitesViewController.h"
#include "screens/browse/SnapshotRow.h"

namespace {
const QString allSnapshots = QStringLiteral("All Snapshots");
const QString byCategory = QStringLiteral("By Category");
const QString bySite = QStringLiteral("By Site");
} // namespace

// The functions handed to the base are static, so they can be called without a finished
// SnapshotsViewController.
SnapshotsViewController::SnapshotsViewController(QObject* parent)
    : OptionsViewController(QStringLiteral("Snapshots"), {allSnapshots, byCategory, bySite}, &detailsForOption,
                            &imageForOption, &viewControllerForOption, parent) {}

ViewController* SnapshotsViewController::viewControllerForOption(const QString& option) {
    if (option == allSnapshots)
        return new AllSnapshotsViewController;
    if (option == byCategory)
        return new CategoriesViewController;
    if (option == bySite)
        return new SitesViewController;
    return nullptr;
}

QString SnapshotsViewController::detailsForOption(const QString& option) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    if (option == allSnapshots)
        return SnapshotRow::countPhrase(model->allSnapshots());
    // The plural is spelled out because the noun plus an "s" would read "categorys".
    if (option == byCategory)
        return countPhrase(model->allCategories(), QStringLiteral("category"), QStringLiteral("categories"));
    if (option == bySite)
        return countPhrase(model->allSites(), QStringLiteral("site"));
    return {};
}

QString SnapshotsViewController::imageForOption(const QString& option) {
    if (option == allSnapshots)
        return QStringLiteral("snapshots_all.png");
    if (option == byCategory)
        return QStringLiteral("snapshots_categories.png");
    if (option == bySite)
        return QStringLiteral("snapshots_site.png");
    return {};
}
