#pragma once

#include "screens/common/ListViewController.h"

// Every device of the home, by name.
class AllDevicesViewController : public ListViewController {
    Q_OBJECT
public:
    explicit AllDevicesViewController(QObject* parent = nullptr);
};
