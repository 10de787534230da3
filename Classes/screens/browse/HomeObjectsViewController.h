#pragma once

#include <functional>

#include "model/Device.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"
#include "screens/common/ListViewController.h"

// A table of objects of every kind in three sections, "Devices", "Snapshots" and "Triggers",
// whose rows open the object's own screen; the lists are read afresh whenever the table asks.
// Refreshes on "favorites_changed", "model_updated" and "view_refresh" while visible.
class HomeObjectsViewController : public ListViewController {
    Q_OBJECT
public:
    enum Section { DevicesSection = 0, SnapshotsSection = 1, TriggersSection = 2 };

protected:
    HomeObjectsViewController(std::function<DeviceList()> devices, std::function<SnapshotList()> snapshots,
                              std::function<TriggerList()> triggers, QObject* parent = nullptr);
};
