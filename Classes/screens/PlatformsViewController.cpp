/*
 * Lists the shared model's platforms in one plain section, with a count phrase for the devices of
 * each. The callbacks ask the model at each call, so a reload on modelUpdated shows its current
 * state. Touching a row opens a PlatformViewController set to that platform.
 */
#include "screens/PlatformsViewController.h"

#include "app/NotificationNames.h"
#include "model/ApplicationModel.h"
#include "screens/DeviceRow.h"
#include "screens/PlatformViewController.h"

PlatformsViewController::PlatformsViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Platforms"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->allPlatforms(); },
        [](const QString& platform) {
            return subtitleRow(platform, DeviceRow::countPhrase(
                                             ApplicationModel::sharedModel()->devicesWithPlatform(platform)));
        },
        [](const QString& platform) -> ViewController* {
            auto* next = new PlatformViewController;
            next->setPlatform(platform);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
