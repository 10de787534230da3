/*
 * Shows what a snapshot will set and lets the user activate it. setSnapshot() stores the snapshot
 * and gives its name to the base class, whose action row calls back into activate(), which sends
 * the command. The section below pairs each stored entry with the live device in the shared model.
 */
#include "screens/browse/SnapshotViewController.h"

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Snapshot.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"

namespace {
// The state the snapshot sets, beside the state the device is in now.
TableCell entryRow(const Snapshot::DeviceEntry& entry) {
    // An entry carries an identifier, not a device, so the present state is looked up whenever the
    // row is built.
    const auto device =
        ApplicationModel::sharedModel()->deviceForIdentifier(entry.value(QStringLiteral("identifier")).toString());
    const QString current = device ? device->shortDescription() : QStringLiteral("Unknown");
    // An entry described as "On" for a device that is now "Off" reads "On (Current Off)"; a device
    // the model does not find reads "Unknown".
    TableCell cell = ListViewController::subtitleRow(
        entry.value(QStringLiteral("name")).toString(),
        QStringLiteral("%1 (Current %2)").arg(entry.value(QStringLiteral("description")).toString(), current));
    cell.accessory = TableCell::Accessory::None;
    return cell;
}
} // namespace

SnapshotViewController::SnapshotViewController(QObject* parent)
    : ObjectViewController(
          QStringLiteral("Configures the devices as shown below."), [this] { activate(); }, parent) {
    // The base constructor has already added the action section, so this one gets index 1, where a
    // selection only has its highlight cleared.
    addSection(listSection(
        QStringLiteral("Devices"),
        [this] { return m_snapshot ? m_snapshot->devices() : QList<Snapshot::DeviceEntry>(); }, &entryRow));
}

void SnapshotViewController::setSnapshot(const std::shared_ptr<Snapshot>& snapshot) {
    // Stored before showObject(), whose reload reads the device section from this field.
    m_snapshot = snapshot;
    showObject(snapshot != nullptr, snapshot ? snapshot->name() : QString());
}

void SnapshotViewController::activate() {
    if (m_snapshot)
        ApplicationModel::siteCommands().sendCommandForSnapshot(
            ScriptCommand::activateSnapshot(m_snapshot->identifier()), m_snapshot);
}

void SnapshotViewController::viewWillAppear(bool animated) {
    ObjectViewController::viewWillAppear(animated);
    // The star is installed for the snapshot held at this moment, so setSnapshot() has to come
    // before the screen appears.
    FavoriteStar::install(this, m_snapshot, NotificationNames::modelUpdated);
}
