#pragma once

#include "screens/common/ListViewController.h"

// The device platforms of the home (X10, Insteon, ...), each with the count of its devices.
class PlatformsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit PlatformsViewController(QObject* parent = nullptr);
};
