/*
 * Lists the device types with an icon and a device count, and opens a TypeViewController for the
 * chosen one. Each item is a pair of type name and devices, so the row needs no further model
 * lookup. The name alone picks the icon and is passed on to the next screen.
 */
#include "screens/browse/TypesViewController.h"

#include <QHash>

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/TypeViewController.h"

TypesViewController::TypesViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Types"));
    // The groups with their devices, read in one walk per reload: a painted row's count costs nothing.
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->devicesByType(); },
        [](const std::pair<QString, DeviceList>& type) {
            return subtitleRow(type.first, DeviceRow::countPhrase(type.second), imageForType(type.first));
        },
        [](const std::pair<QString, DeviceList>& type) -> ViewController* {
            auto* next = new TypeViewController;
            // Only the name is handed over: the next screen reads its own devices from the model,
            // so it follows later changes instead of keeping this group's list.
            next->setType(type.first);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}

QString TypesViewController::imageForType(const QString& type) {
    // Built once, at the first call, and shared by later ones. Keys must match the model's type
    // name exactly, including case and spaces: "Lamp" finds its icon, "lamp" does not.
    static const QHash<QString, QString> icons{
        {QStringLiteral("Appliance"), QStringLiteral("device_type_appliance.png")},
        {QStringLiteral("Controller"), QStringLiteral("device_type_controller.png")},
        {QStringLiteral("Lamp"), QStringLiteral("device_type_lamp.png")},
        {QStringLiteral("Motion Sensor"), QStringLiteral("device_type_motion.png")},
        {QStringLiteral("Telephone / Modem"), QStringLiteral("device_type_phone.png")},
        {QStringLiteral("Thermostat"), QStringLiteral("device_type_thermostat.png")},
        {QStringLiteral("House"), QStringLiteral("device_type_house.png")},
        {QStringLiteral("Chime"), QStringLiteral("device_type_chime.png")},
        {QStringLiteral("Mobile Device"), QStringLiteral("device_type_mobile.png")},
        {QStringLiteral("Camera"), QStringLiteral("device_type_camera.png")},
        {QStringLiteral("Power Sensor"), QStringLiteral("device_type_power.png")},
        {QStringLiteral("Power Meter"), QStringLiteral("device_type_meter.png")},
        {QStringLiteral("TiVo Digital Video Recorder"), QStringLiteral("device_type_tivo.png")},
        {QStringLiteral("Lock"), QStringLiteral("device_type_lock.png")},
    };
    // The fallback gives a type missing from the table an icon too.
    return icons.value(type, QStringLiteral("device_type_misc.png"));
}
