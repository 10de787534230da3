#pragma once

#include "ui/TableViewController.h"

// Whether this phone reports its position to the sites, clearing the cameras' photo caches, and
// the size they may take together ("Camera Cache Size", chosen on a screen of its own).
class PrivacySettingsViewController : public TableViewController {
    Q_OBJECT
public:
    explicit PrivacySettingsViewController(QObject* parent = nullptr);

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    void reportLocationChanged(bool on);
    void clearCameraCaches();
};
