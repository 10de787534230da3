/*
 * Lists the device platforms from a single model call that pairs each name with its devices.
 */
#include "screens/browse/PlatformsViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/PlatformViewController.h"

PlatformsViewController::PlatformsViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Platforms"));
    // The groups with their devices, read in one walk per reload: a painted row's count costs nothing.
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->devicesByPlatform(); },
        [](const std::pair<QString, DeviceList>& platform) {
            // The count uses the list already in the pair, so it matches the last fetch without
            // asking the model again.
            return subtitleRow(platform.first, DeviceRow::countPhrase(platform.second));
        },
        [](const std::pair<QString, DeviceList>& platform) -> ViewController* {
            auto* next = new PlatformViewController;
            // Only the name is handed on: the new screen queries the model itself and so can
            // follow later updates.
            next->setPlatform(platform.first);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
