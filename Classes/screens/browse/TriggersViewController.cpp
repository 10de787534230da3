/*
 * Lists the trigger types, each row opening a TriggerTypeViewController for its type. The types
 * come from the list read at the last reload, while the count is looked up whenever a cell is
 * made.
 */
#include "screens/browse/TriggersViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/TriggerTypeViewController.h"

TriggersViewController::TriggersViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("All Triggers"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->triggerTypes(); },
        [](const QString& type) {
            // Worded here because countPhrase would add a name for a list of one: one trigger
            // gives "1 trigger", four give "4 triggers".
            const auto count = ApplicationModel::sharedModel()->triggersForType(type).size();
            return subtitleRow(type,
                               count == 1 ? QStringLiteral("1 trigger") : QStringLiteral("%1 triggers").arg(count),
                               QStringLiteral("trigger.png"));
        },
        [](const QString& type) -> ViewController* {
            auto* next = new TriggerTypeViewController;
            // Set before the screen is returned, so its first load already knows the type.
            next->setType(type);
            return next;
        }));
    // A trigger fired here or elsewhere may have changed since the list was last shown.
    setReloadsOnAppearance(true);
    reloadWhileVisibleOn(
        {NotificationNames::favoritesChanged, NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}
