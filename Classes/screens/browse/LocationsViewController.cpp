/*
 * Lists the model's locations and opens a new LocationViewController for the one chosen.
 */
#include "screens/browse/LocationsViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/LocationViewController.h"

LocationsViewController::LocationsViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("Locations"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->locations(); },
        [](const std::shared_ptr<Location>& location) {
            // The location's devices are looked up whenever its row is built: a single one reads
            // "1 device: Porch", three read "3 devices".
            return subtitleRow(location->name(),
                               DeviceRow::countPhrase(ApplicationModel::sharedModel()->devicesForLocation(location)));
        },
        [](const std::shared_ptr<Location>& location) -> ViewController* {
            auto* next = new LocationViewController;
            // The location object itself is handed on, not its name, so the new screen queries the
            // model with the same object.
            next->setLocation(location);
            return next;
        }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
