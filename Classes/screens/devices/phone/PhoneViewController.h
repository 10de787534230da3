#pragma once

#include <memory>

#include "model/Device.h"
#include "platform/DateFormatter.h"
#include "ui/TableViewController.h"

class Phone;

// The calls logged by a telephone line, newest first: "caller: number" over the time of the call.
// Touching a call looks its number up in the address book: a known caller opens the contact's
// card, any other a sheet offering to call back or to add a contact.
class PhoneViewController : public TableViewController {
    Q_OBJECT
public:
    explicit PhoneViewController(QObject* parent = nullptr);
    ~PhoneViewController() override;

    std::shared_ptr<Phone> device() const { return m_device; }
    void setDevice(const std::shared_ptr<Phone>& device);

    // Re-reads the calls and redraws ("model_updated", "view_refresh" while visible).
    void reload();

    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

private:
    void showNotFoundSheet(const EventRecord& call, const IndexPath& indexPath);

    std::shared_ptr<Phone> m_device;
    EventList m_calls;
    DateFormatter m_dateFormatter;
};
