#pragma once

#include "screens/common/ListViewController.h"

// The locations of the home, each with the count of its devices.
class LocationsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit LocationsViewController(QObject* parent = nullptr);
};
