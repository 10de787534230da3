/*
 * Lists the shared model's snapshots through SnapshotRow, asking the model through a callback
 * instead of keeping a copy, and reloads on model updates while visible.
 */
#include "screens/browse/AllSnapshotsViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/SnapshotRow.h"

AllSnapshotsViewController::AllSnapshotsViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("All Snapshots"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->allSnapshots(); }, &SnapshotRow::cell, &SnapshotRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}
