/*
 * Narrows the three-section table to one site through callbacks that read m_site and m_account
 * when the lists are fetched, not when the screen is built.
 */
#include "screens/browse/FullSiteViewController.h"

#include "model/ApplicationModel.h"

FullSiteViewController::FullSiteViewController(QObject* parent)
    : HomeObjectsViewController([this] { return ApplicationModel::sharedModel()->devicesForSite(m_site, m_account); },
                                [this] { return ApplicationModel::sharedModel()->snapshotsAtSite(m_site, m_account); },
                                [this] { return ApplicationModel::sharedModel()->triggersAtSite(m_site, m_account); },
                                parent) {}

void FullSiteViewController::setSite(const QString& site, const std::optional<QString>& account) {
    m_site = site;
    // Leaving out the account clears one set earlier, which widens the lists again.
    m_account = account;
    setListTitle(site);
}
