#pragma once

#include <optional>

#include <QString>

#include "screens/browse/HomeObjectsViewController.h"

// Everything one site reported: its devices, snapshots and triggers. Opened from the console's
// row of a connected site.
class FullSiteViewController : public HomeObjectsViewController {
    Q_OBJECT
public:
    explicit FullSiteViewController(QObject* parent = nullptr);

    QString site() const { return m_site; }
    // The site's name and, to tell it from another account's site of the same name, its account
    // (none: every site of the name).
    void setSite(const QString& site, const std::optional<QString>& account = std::nullopt);

private:
    QString m_site;
    std::optional<QString> m_account;
};
