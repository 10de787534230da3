/*
 * Turns the device list the shared model holds for this site's name and account into display
 * texts. The list is asked for again on each call and nothing is cached here, so a text reflects
 * the model at that moment.
 */
#include "model/Site.h"

#include "model/ApplicationModel.h"
#include "model/Controller.h"

void Site::setName(const QString& name) {
    // Only null removes the key; an empty name takes the other branch and is stored.
    if (name.isNull())
        removeObjectForKey(QStringLiteral("site_name"));
    else
        setObjectForKey(name, QStringLiteral("site_name"));
}

QString Site::deviceCountDescription() const {
    const DeviceList devices = ApplicationModel::sharedModel()->devicesForSite(name(), account());
    if (devices.size() == 1)
        return QStringLiteral("1 device: %1").arg(devices.constFirst()->name());
    return QStringLiteral("%1 devices").arg(devices.size());
}

QString Site::networkDescription() const {
    const DeviceList devices = ApplicationModel::sharedModel()->devicesForSite(name(), account());
    for (const auto& device : devices) {
        if (std::dynamic_pointer_cast<Controller>(device))
            return device->description();
    }
    return QStringLiteral("Network Status: Unknown");
}

QImage Site::siteImage() const {
    return QImage(QStringLiteral(":/computer.png"));
}
