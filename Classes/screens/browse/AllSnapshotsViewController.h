#pragma once

#include "screens/common/ListViewController.h"

// Every snapshot of the home.
class AllSnapshotsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit AllSnapshotsViewController(QObject* parent = nullptr);
};
