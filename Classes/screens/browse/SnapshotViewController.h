#pragma once

#include <memory>

#include "screens/browse/ObjectViewController.h"

class Snapshot;

// One snapshot: the row that activates it at its site ("Actions") and, for each device it sets,
// the state it gives the device beside the device's current state ("Devices"). The favourite star
// on the bar marks the snapshot.
class SnapshotViewController : public ObjectViewController {
    Q_OBJECT
public:
    enum Section { ActionsSection = 0, DevicesSection = 1 };

    explicit SnapshotViewController(QObject* parent = nullptr);

    std::shared_ptr<Snapshot> snapshot() const { return m_snapshot; }
    void setSnapshot(const std::shared_ptr<Snapshot>& snapshot);
    // Asks the snapshot's site to apply it; nothing is sent while its site is unknown.
    void activate();

    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<Snapshot> m_snapshot;
};
