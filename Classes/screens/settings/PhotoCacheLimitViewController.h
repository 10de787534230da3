#pragma once

#include "ui/TableViewController.h"

// Chooses how much disk the cameras' photos may take together: one row per size ("256 MB"), the
// current one checked. Choosing a row stores it, evicts the photos shown least recently down to
// it at once, and goes back.
class PhotoCacheLimitViewController : public TableViewController {
    Q_OBJECT
public:
    explicit PhotoCacheLimitViewController(QObject* parent = nullptr);

    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;
};
