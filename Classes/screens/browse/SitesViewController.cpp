/*
 * Lists the model's site names and opens a SiteViewController for the one chosen.
 */
#include "screens/browse/SitesViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/SiteViewController.h"
#include "screens/browse/SnapshotRow.h"

SitesViewController::SitesViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Sites"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->allSites(); },
        [](const QString& site) {
            // Only snapshots are counted, looked up whenever the row is built, so a site that has
            // just devices is counted as having none.
            return subtitleRow(site, SnapshotRow::countPhrase(ApplicationModel::sharedModel()->snapshotsAtSite(site)));
        },
        [](const QString& site) -> ViewController* {
            auto* next = new SiteViewController;
            next->setSite(site);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
