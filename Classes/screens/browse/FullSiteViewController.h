#pragma once

#include <QString>

#include "screens/browse/HomeObjectsViewController.h"

// Everything one site reported: its devices, snapshots and triggers. Opened from the console's
// row of a connected site.
class FullSiteViewController : public HomeObjectsViewController {
    Q_OBJECT
public:
    explicit FullSiteViewController(QObject* parent = nullptr);

    QString site() const { return m_site; }
    void setSite(const QString& site);

private:
    QString m_site;
};
