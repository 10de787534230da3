/*
 * Declares a device list whose platform name is set after construction, is empty until then and
 * doubles as the title.
 */
#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The devices of one platform.
class PlatformViewController : public ListViewController {
    Q_OBJECT
public:
    explicit PlatformViewController(QObject* parent = nullptr);

    QString platform() const { return m_platform; }
    void setPlatform(const QString& platform);

private:
    QString m_platform;
};
