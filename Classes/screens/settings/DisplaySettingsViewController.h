#pragma once

#include "ui/TableViewController.h"

// Two display choices: whether device screens open with their controls shown, and whether other
// phones of the account are kept in the home model (which takes effect after a restart).
class DisplaySettingsViewController : public TableViewController {
    Q_OBJECT
public:
    explicit DisplaySettingsViewController(QObject* parent = nullptr);

    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void viewWillAppear(bool animated) override;

    void showControlsChanged(bool on);
    void showMobileClientsChanged(bool on);
};
