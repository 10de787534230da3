/*
 * Lists the devices the model reports for m_platform, read when the section is fetched.
 */
#include "screens/browse/PlatformViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"

PlatformViewController::PlatformViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    addSection(listSection(
        {}, [this] { return ApplicationModel::sharedModel()->devicesWithPlatform(m_platform); }, &DeviceRow::cell,
        &DeviceRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

// The name is both filter and title. No reload is requested here, so set it before the screen is
// shown.
void PlatformViewController::setPlatform(const QString& platform) {
    m_platform = platform;
    setListTitle(platform);
}
