/*
 * Turns the favourites and the connection's status into plain entries, a state and a tooltip,
 * fills a QMenu from the entries, and carries out the one chosen. Entries hold identifiers instead
 * of model objects, so perform looks the object up again when an item is clicked and does nothing
 * if it is not found. Show and Quit never reach perform from the menu: fillMenu routes them to its
 * callbacks. Nothing is kept between calls, so a menu is only as current as its last filling.
 */
#include "screens/desktop/TrayMenuModel.h"

#include <QAction>
#include <QMenu>

#include "link/XMPPManager.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"

namespace {
// An empty title is allowed: fillMenu draws it as a bare separator line.
TrayMenuModel::Entry section(const char* title) {
    TrayMenuModel::Entry entry;
    entry.kind = TrayMenuModel::Entry::Kind::Section;
    entry.text = QString::fromLatin1(title);
    return entry;
}
} // namespace

QList<TrayMenuModel::Entry> TrayMenuModel::entries() {
    using Kind = Entry::Kind;
    QList<Entry> list;
    ApplicationModel* model = ApplicationModel::sharedModel();

    // Gathered apart from the list, so that the section title is added only if an appliance is
    // among the favourites; favourites of other kinds alone leave no empty section.
    QList<Entry> devices;
    const DeviceList favoriteDevices = model->favoriteDevices();
    for (const auto& device : favoriteDevices) {
        // Appliances and lamps (a lamp is an appliance) are what an on/off item can drive.
        const auto appliance = std::dynamic_pointer_cast<Appliance>(device);
        if (!appliance)
            continue;
        Entry entry;
        entry.kind = Kind::Device;
        entry.text = appliance->name();
        entry.identifier = appliance->identifier();
        entry.checkable = true;
        // Checked means any level above zero: 40 and 255 both show as on, while 0, a level not yet
        // known or text that is no number shows as off.
        entry.checked = appliance->level().isValid() && appliance->level().toDouble() > 0;
        devices.append(entry);
    }
    if (!devices.isEmpty())
        list << section("Devices") << devices;

    const SnapshotList snapshots = model->favoriteSnapshots();
    if (!snapshots.isEmpty())
        list << section("Snapshots");
    for (const auto& snapshot : snapshots) {
        Entry entry;
        entry.kind = Kind::Snapshot;
        entry.text = QStringLiteral("Activate %1").arg(snapshot->name());
        entry.identifier = snapshot->identifier();
        list << entry;
    }

    const TriggerList triggers = model->favoriteTriggers();
    if (!triggers.isEmpty())
        list << section("Triggers");
    for (const auto& trigger : triggers) {
        Entry entry;
        entry.kind = Kind::Trigger;
        entry.text = QStringLiteral("Fire %1").arg(trigger->name());
        entry.identifier = trigger->identifier();
        list << entry;
    }

    Entry show;
    show.kind = Kind::Show;
    show.text = QStringLiteral("Show Velmo Remote");
    Entry quit;
    quit.kind = Kind::Quit;
    quit.text = QStringLiteral("Quit");
    // This closing group is added without a condition, so with no favourites the list still holds
    // three entries: the separator, Show and Quit.
    list << section("") << show << quit;
    return list;
}

void TrayMenuModel::perform(const Entry& entry, bool checked) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    SiteCommandSender& commands = ApplicationModel::siteCommands();
    switch (entry.kind) {
    case Entry::Kind::Device: {
        // The device may have gone since the menu was filled, or be no appliance; then no level is
        // stored and no command is sent.
        const auto appliance = std::dynamic_pointer_cast<Appliance>(model->deviceForIdentifier(entry.identifier));
        if (!appliance)
            return;
        // For a checkable item, checked is the state after the click. A lamp at level 40 is shown
        // as on, so clicking it gives false: level 0 is stored and the deactivate command sent.
        // The level is stored first, so the model has the new state without waiting for the site.
        appliance->setLevel(checked ? 255 : 0);
        commands.sendCommandForDevice(checked ? ScriptCommand::activateDevice(appliance->identifier())
                                              : ScriptCommand::deactivateDevice(appliance->identifier()),
                                      appliance);
        return;
    }
    case Entry::Kind::Snapshot: {
        // Searched among the favourites as they are at the click, so a snapshot that has left them
        // since the menu was filled is not activated. The first match ends the search. Triggers
        // are handled the same way.
        const SnapshotList snapshots = model->favoriteSnapshots();
        for (const auto& snapshot : snapshots) {
            if (snapshot->identifier() == entry.identifier) {
                commands.sendCommandForSnapshot(ScriptCommand::activateSnapshot(snapshot->identifier()), snapshot);
                return;
            }
        }
        return;
    }
    case Entry::Kind::Trigger: {
        const TriggerList triggers = model->favoriteTriggers();
        for (const auto& trigger : triggers) {
            if (trigger->identifier() == entry.identifier) {
                commands.sendCommandForTrigger(ScriptCommand::fireTrigger(trigger->identifier()), trigger);
                return;
            }
        }
        return;
    }
    default:
        return;
    }
}

TrayMenuModel::State TrayMenuModel::state() {
    const XMPPManager* manager = XMPPManager::sharedManager();
    if (manager->connected())
        return State::Connected;
    const QString status = manager->connectionStatus();
    // The state is read from the wording of the status, so these texts must match those of
    // XMPPManager exactly; the last is compared by its beginning because what follows varies. Any
    // other text, an empty one included, counts as Connecting, so a new failure text must be added
    // here to turn the icon red.
    const bool failed = status == QStringLiteral("Unable to connect to service.") ||
                        status == QStringLiteral("Unable to login to service.") ||
                        status == QStringLiteral("Disconnected from service.") ||
                        status.startsWith(QStringLiteral("Reconnecting in "));
    return failed ? State::Disconnected : State::Connecting;
}

QString TrayMenuModel::toolTip() {
    return QStringLiteral("Velmo Remote\n%1").arg(XMPPManager::sharedManager()->connectionStatus());
}

void TrayMenuModel::fillMenu(QMenu* menu, const QList<Entry>& entries, const std::function<void()>& show,
                             const std::function<void()>& quit) {
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // refilling does not leave an item that fires twice.
    menu->clear();
    for (int index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries.at(index);
        if (entry.kind == Entry::Kind::Section) {
            if (entry.text.isEmpty())
                menu->addSeparator();
            else
                menu->addSection(entry.text);
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        // The index counts section entries too: with no favourites, Show carries 1 and Quit 2, as
        // the separator is entry 0.
        action->setData(index);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        // The action's text is what a screen reader says; a switch says its state as well.
        action->setToolTip(entry.text);
        // The entry and both callbacks are captured by value, because the list passed in may be
        // gone by the time the item is clicked.
        QObject::connect(action, &QAction::triggered, menu, [entry, show, quit](bool checked) {
            if (entry.kind == Entry::Kind::Show) {
                if (show)
                    show();
            } else if (entry.kind == Entry::Kind::Quit) {
                if (quit)
                    quit();
            } else {
                perform(entry, checked);
            }
        });
    }
}
