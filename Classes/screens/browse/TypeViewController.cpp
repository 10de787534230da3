/*
 * Lists the model's devices of one type through DeviceRow, reading them again at each reload.
 */
#include "screens/browse/TypeViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"

TypeViewController::TypeViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    // m_type is read when the list is loaded, not here, so setType may follow construction.
    addSection(listSection(
        {}, [this] { return ApplicationModel::sharedModel()->devicesWithType(m_type); }, &DeviceRow::cell,
        &DeviceRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

void TypeViewController::setType(const QString& type) {
    m_type = type;
    // "Lamp" lists as "Lamps".
    setListTitle(type + QStringLiteral("s"));
}
