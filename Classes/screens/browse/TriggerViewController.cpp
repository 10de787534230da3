/*
 * Shows one trigger with an action row that fires it and a section of label and value rows. The
 * details are read from the trigger at each reload, so a new firing time appears then. Firing goes
 * through the model's site commands, and the star is put on the bar at each appearance.
 */
#include "screens/browse/TriggerViewController.h"

#include <utility>

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Trigger.h"
#include "platform/DateFormatter.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"

namespace {
using Detail = std::pair<QString, QString>;

TableCell detailRow(const Detail& detail) {
    TableCell cell;
    cell.style = TableCell::Style::Value2;
    cell.text = detail.first;
    cell.detail = detail.second;
    return cell;
}
} // namespace

// The base is built before m_trigger, so the action must not run until construction is over.
TriggerViewController::TriggerViewController(QObject* parent)
    : ObjectViewController(
          QStringLiteral("Simulates the trigger activation conditions."), [this] { fire(); }, parent) {
    addSection(listSection(
        QStringLiteral("Details"),
        [this] {
            QList<Detail> details;
            // Without a trigger the list stays empty and the section has no rows.
            if (m_trigger)
                details = {{QStringLiteral("Type"), m_trigger->type()},
                           {QStringLiteral("Action"), m_trigger->action()},
                           {QStringLiteral("Last Fired"), lastFiredText(m_trigger->fired())},
                           {QStringLiteral("Conditions"), m_trigger->conditions()}};
            return details;
        },
        &detailRow));
}

void TriggerViewController::setTrigger(const std::shared_ptr<Trigger>& trigger) {
    m_trigger = trigger;
    showObject(trigger != nullptr, trigger ? trigger->name() : QString());
}

void TriggerViewController::fire() {
    // The command carries the trigger's identifier, and the trigger itself goes along with it.
    if (m_trigger)
        ApplicationModel::siteCommands().sendCommandForTrigger(ScriptCommand::fireTrigger(m_trigger->identifier()),
                                                               m_trigger);
}

QString TriggerViewController::lastFiredText(const QDateTime& fired) {
    if (!fired.isValid())
        return QStringLiteral("Never");
    return DateFormatter::withStyles(DateFormatter::Style::Long, DateFormatter::Style::Short).format(fired);
}

void TriggerViewController::viewWillAppear(bool animated) {
    ObjectViewController::viewWillAppear(animated);
    // Installing again at each appearance reads the mark afresh; with no trigger the bar is left
    // alone.
    FavoriteStar::install(this, m_trigger, NotificationNames::modelUpdated);
}
