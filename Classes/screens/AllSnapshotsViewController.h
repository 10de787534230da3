#pragma once

#include "screens/ListViewController.h"

// Every snapshot of the home.
class AllSnapshotsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit AllSnapshotsViewController(QObject* parent = nullptr);
};
