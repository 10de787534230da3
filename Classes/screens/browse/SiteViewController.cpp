/*
 * Lists the snapshots of the site named in m_site, asking the model with the name alone and no
 * account.
 */
#include "screens/browse/SiteViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/SnapshotRow.h"

SiteViewController::SiteViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    addSection(listSection(
        {}, [this] { return ApplicationModel::sharedModel()->snapshotsAtSite(m_site); }, &SnapshotRow::cell,
        &SnapshotRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}

// No reload is requested here, so set the site before showing the screen.
void SiteViewController::setSite(const QString& site) {
    m_site = site;
    setListTitle(site);
}
