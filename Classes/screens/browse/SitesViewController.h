#pragma once

#include "screens/common/ListViewController.h"

// The sites that reported devices or snapshots, each with the count of its snapshots.
class SitesViewController : public ListViewController {
    Q_OBJECT
public:
    explicit SitesViewController(QObject* parent = nullptr);
};
