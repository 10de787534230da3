/*
 * Builds a fixed menu of four entries that lead to the device lists. The base class receives the
 * option names and three static functions, which it can call with a name to get the detail line,
 * the image or the screen to open. The counts come from the shared model at the time of the call,
 * as nothing is cached here.
 */
#include "screens/browse/DevicesViewController.h"

#include "model/ApplicationModel.h"
#include "screens/browse/AllDevicesViewController.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/LocationsViewController.h"
#include "screens/browse/PlatformsViewController.h"
#include "screens/browse/TypesViewController.h"

namespace {
// These strings are both the visible labels and the keys compared below. A new option needs a
// constant, a place in the constructor's list and a branch in each of the three functions; without
// the branches it gets an empty detail, no image and no screen.
const QString allDevices = QStringLiteral("All Devices");
const QString byLocation = QStringLiteral("By Location");
const QString byType = QStringLiteral("By Type");
const QString byPlatform = QStringLiteral("By Platform");
} // namespace

DevicesViewController::DevicesViewController(QObject* parent)
    : OptionsViewController(QStringLiteral("Devices"), {allDevices, byLocation, byType, byPlatform}, &detailsForOption,
                            &imageForOption, &viewControllerForOption, parent) {}

ViewController* DevicesViewController::viewControllerForOption(const QString& option) {
    // The screens are made without a parent, so the caller has to take charge of the one returned.
    if (option == allDevices)
        return new AllDevicesViewController;
    if (option == byLocation)
        return new LocationsViewController;
    if (option == byType)
        return new TypesViewController;
    if (option == byPlatform)
        return new PlatformsViewController;
    return nullptr;
}

QString DevicesViewController::detailsForOption(const QString& option) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    if (option == allDevices)
        return DeviceRow::countPhrase(model->allDevices());
    if (option == byLocation) {
        // The phrase is built from names, so the location objects are reduced to theirs first;
        // types and platforms can be passed on as the model returns them.
        QStringList names;
        for (const auto& location : model->locations())
            names << location->name();
        return countPhrase(names, QStringLiteral("location"));
    }
    if (option == byType)
        return countPhrase(model->allTypes(), QStringLiteral("major device type"));
    if (option == byPlatform)
        return countPhrase(model->allPlatforms(), QStringLiteral("device platform"));
    return {};
}

QString DevicesViewController::imageForOption(const QString& option) {
    if (option == allDevices)
        return QStringLiteral("devices_all.png");
    if (option == byLocation)
        return QStringLiteral("devices_location.png");
    if (option == byType)
        return QStringLiteral("devices_type.png");
    if (option == byPlatform)
        return QStringLiteral("devices_platform.png");
    return {};
}
