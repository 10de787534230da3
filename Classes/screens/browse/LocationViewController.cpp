/*
 * Lists the devices of the location held here, asking the shared model whenever the section is
 * fetched.
 */
#include "screens/browse/LocationViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"

LocationViewController::LocationViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    // Without a location the model is not asked and the list is empty.
    addSection(listSection(
        {},
        [this] { return m_location ? ApplicationModel::sharedModel()->devicesForLocation(m_location) : DeviceList(); },
        &DeviceRow::cell, &DeviceRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

// Null is accepted and leaves an empty title to go with the empty list.
void LocationViewController::setLocation(const std::shared_ptr<Location>& location) {
    m_location = location;
    setListTitle(location ? location->name() : QString());
}
