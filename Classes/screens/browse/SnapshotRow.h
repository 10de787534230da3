#pragma once

#include <memory>

#include <QString>

#include "model/Snapshot.h"
#include "ui/TableCell.h"

class ViewController;

// The row every list of snapshots shows (name, description, "snapshot.png"), the snapshot screen
// it opens, and the phrase that counts a list of snapshots.
class SnapshotRow {
public:
    static TableCell cell(const std::shared_ptr<Snapshot>& snapshot);
    // A SnapshotViewController for the snapshot.
    static ViewController* screen(const std::shared_ptr<Snapshot>& snapshot);
    // "1 snapshot: Evening", or "%d snapshots".
    static QString countPhrase(const SnapshotList& snapshots);
};
