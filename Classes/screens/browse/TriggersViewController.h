#pragma once

#include "screens/common/ListViewController.h"

// The root of the Triggers tab: the trigger types, each with the count of its triggers.
class TriggersViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TriggersViewController(QObject* parent = nullptr);
};
