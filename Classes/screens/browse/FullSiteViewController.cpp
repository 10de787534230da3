#include "screens/browse/FullSiteViewController.h"

#include "model/ApplicationModel.h"

FullSiteViewController::FullSiteViewController(QObject* parent)
    : HomeObjectsViewController([this] { return ApplicationModel::sharedModel()->devicesForSite(m_site); },
                                [this] { return ApplicationModel::sharedModel()->snapshotsAtSite(m_site); },
                                [this] { return ApplicationModel::sharedModel()->triggersAtSite(m_site); }, parent) {}

void FullSiteViewController::setSite(const QString& site) {
    m_site = site;
    setListTitle(site);
}
