#pragma once

#include "ui/TableViewController.h"

// What a desktop adds to the phone's settings: whether closing the window keeps the application
// running in the tray, and which desktop notifications are shown (none, or the favourites').
class DesktopSettingsViewController : public TableViewController {
    Q_OBJECT
public:
    static constexpr int traySection = 0;
    static constexpr int notificationsSection = 1;

    explicit DesktopSettingsViewController(QObject* parent = nullptr);

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override;
    QString titleForHeaderInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    void keepRunningInTrayChanged(bool on);
};
