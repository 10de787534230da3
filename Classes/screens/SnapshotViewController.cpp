/*
 * Shows one snapshot as two table sections: a row that activates it, and the devices it sets, each
 * beside the state it has now. The sections are given functions instead of data, because the
 * snapshot arrives after construction; setSnapshot swaps the pointer and reloads. Without a
 * snapshot both sections are empty and activate does nothing.
 */
#include "screens/SnapshotViewController.h"

#include "app/NotificationNames.h"
#include "link/ScriptCommand.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Snapshot.h"
#include "screens/FavoriteStar.h"

namespace {
TableCell plainSubtitle(const QString& text, const QString& detail, const QString& imageName = {}) {
    TableCell cell = ListViewController::subtitleRow(text, detail, imageName);
    cell.accessory = TableCell::Accessory::None;
    return cell;
}

// The state the snapshot sets, beside the state the device is in now.
TableCell entryRow(const Snapshot::DeviceEntry& entry) {
    // The snapshot may name a device the model does not have; the row then ends in "(Current
    // Unknown)".
    const auto device =
        ApplicationModel::sharedModel()->deviceForIdentifier(entry.value(QStringLiteral("identifier")).toString());
    const QString current = device ? device->shortDescription() : QStringLiteral("Unknown");
    return plainSubtitle(entry.value(QStringLiteral("name")).toString(),
                         QStringLiteral("%1 (Current %2)")
                             .arg(entry.value(QStringLiteral("description")).toString(), current));
}
} // namespace

SnapshotViewController::SnapshotViewController(QObject* parent)
    : ListViewController(TableStyle::Grouped, parent) {
    // didSelectRowAtIndexPath recognises the action row by ActionsSection, so the order of the
    // sections must agree with that constant. Wrapping the snapshot in a list gives this section
    // one row, or none when there is no snapshot.
    addSection(listSection(
        QStringLiteral("Actions"), [this] { return m_snapshot ? SnapshotList{m_snapshot} : SnapshotList{}; },
        [](const std::shared_ptr<Snapshot>& snapshot) {
            return plainSubtitle(QStringLiteral("Activate %1").arg(snapshot->name()),
                                 QStringLiteral("Configures the devices as shown below."),
                                 QStringLiteral("snapshot_activate.png"));
        }));
    addSection(listSection(
        QStringLiteral("Devices"), [this] { return m_snapshot ? m_snapshot->devices() : QList<Snapshot::DeviceEntry>(); },
        &entryRow));
}

void SnapshotViewController::setSnapshot(const std::shared_ptr<Snapshot>& snapshot) {
    m_snapshot = snapshot;
    setListTitle(snapshot ? snapshot->name() : QString());
    reloadData();
}

void SnapshotViewController::activate() {
    if (m_snapshot)
        XMPPManager::sharedManager()->sendCommandForSnapshot(ScriptCommand::activateSnapshot(m_snapshot->identifier()),
                                                             m_snapshot);
}

// Device rows are for reading only: a click on one just loses its highlight.
void SnapshotViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.section == ActionsSection && indexPath.row == 0)
        activate();
    deselectRowAtIndexPath(indexPath, true);
}

void SnapshotViewController::viewWillAppear(bool animated) {
    ListViewController::viewWillAppear(animated);
    // This waits for the appearance because m_snapshot is still null in the constructor.
    FavoriteStar::install(this, m_snapshot, NotificationNames::modelUpdated);
}
