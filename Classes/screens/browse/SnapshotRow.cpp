/*
 * Builds the snapshot row that the browse lists share, opens the snapshot's screen and words a
 * snapshot count.
 */
#include "screens/browse/SnapshotRow.h"

#include "screens/browse/SnapshotViewController.h"
#include "screens/common/ListViewController.h"

TableCell SnapshotRow::cell(const std::shared_ptr<Snapshot>& snapshot) {
    // A null snapshot gives a row with the picture but no text.
    return ListViewController::subtitleRow(snapshot ? snapshot->name() : QString(),
                                           snapshot ? snapshot->description() : QString(),
                                           QStringLiteral("snapshot.png"));
}

ViewController* SnapshotRow::screen(const std::shared_ptr<Snapshot>& snapshot) {
    // A screen is made even for a null snapshot; it then has no title and no action row.
    auto* screen = new SnapshotViewController;
    screen->setSnapshot(snapshot);
    return screen;
}

QString SnapshotRow::countPhrase(const SnapshotList& snapshots) {
    // The pointer is tested too: a list holding one null still counts as one, but without a name.
    const bool one = snapshots.size() == 1 && snapshots.first();
    return ListViewController::countPhrase(snapshots.size(), one ? snapshots.first()->name() : QString(),
                                           QStringLiteral("snapshot"));
}
