/*
 * Declares a snapshot list whose site name is set after construction and doubles as the title.
 */
#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The snapshots of one site.
class SiteViewController : public ListViewController {
    Q_OBJECT
public:
    explicit SiteViewController(QObject* parent = nullptr);

    QString site() const { return m_site; }
    void setSite(const QString& site);

private:
    QString m_site;
};
