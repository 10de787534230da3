#pragma once

#include <memory>

#include "ui/TableViewController.h"

class MobileDevice;

// Another phone of the account: its number, platform, hardware and software; its status and
// position; the last caller it saw; and a row that makes it sound its beacon. Its number and its
// last caller can be called from here (where this phone places calls), and its position opens the
// device map.
class MobileDeviceViewController : public TableViewController {
    Q_OBJECT
public:
    enum Section { Metadata = 0, LocationSection = 1, Caller = 2, Beacon = 3 };

    explicit MobileDeviceViewController(QObject* parent = nullptr);
    ~MobileDeviceViewController() override;

    std::shared_ptr<MobileDevice> device() const { return m_device; }
    void setDevice(const std::shared_ptr<MobileDevice>& device);

    // Redraws the rows ("model_updated", "view_refresh" while visible).
    void reload();

    int numberOfSections() const override { return 4; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

private:
    bool numberCallable() const;
    bool lastCallerCallable() const;
    bool hasPosition() const;
    // "Place Call" / "Ignore" over the window; "Place Call" hands `number` to the dialler.
    void showCallSheet(const QString& title, const QString& number);

    std::shared_ptr<MobileDevice> m_device;
};
