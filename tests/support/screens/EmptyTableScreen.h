#pragma once

#include "ui/TableViewController.h"

// A table screen with no rows: the bottom of a stack that a test pushes its own screens onto.
class EmptyTableScreen : public TableViewController {
public:
    int numberOfRowsInSection(int) const override { return 0; }
    TableCell cellForRowAtIndexPath(const IndexPath&) const override { return {}; }
};
