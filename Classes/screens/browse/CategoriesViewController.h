#pragma once

#include "screens/common/ListViewController.h"

// The snapshot categories, each with the count of its snapshots.
class CategoriesViewController : public ListViewController {
    Q_OBJECT
public:
    explicit CategoriesViewController(QObject* parent = nullptr);
};
