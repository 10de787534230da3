/*
 * Shows a phone line's logged calls as table rows and acts on the one touched. viewWillAppear()
 * and the two model notifications lead to reload(), which copies the line's calls into m_calls;
 * the row methods then work from that copy and do not ask the phone again. A touch looks the
 * number up in the address book and either pushes a contact card or goes through
 * showNotFoundSheet() to dial back or start a new card.
 */
#include "screens/devices/phone/PhoneViewController.h"

#include "model/Phone.h"
#include "model/PhoneNumberFormatter.h"
#include "platform/AddressBook.h"
#include "platform/Dialler.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"
#include "screens/devices/phone/ContactCardViewController.h"
#include "ui/ActionSheetPresenter.h"
#include "ui/NavigationController.h"

namespace {
QString callText(const EventRecord& call, const char* key) {
    return call.value(QString::fromLatin1(key)).toString();
}
} // namespace

PhoneViewController::PhoneViewController(QObject* parent)
    : TableViewController(TableStyle::Plain, parent)
    , m_dateFormatter(QStringLiteral("h:mm a, MMMM d, yyyy")) {
    // Notifications count while the screen is visible; whatever changed while it was hidden is
    // picked up by the reload() at the end of viewWillAppear().
    observeWhileVisible({NotificationNames::modelUpdated, NotificationNames::viewRefresh}, [this] { reload(); });
}
PhoneViewController::~PhoneViewController() = default;

// Clears the copied calls so the previous line's rows cannot stay under the new device. The new
// calls are not read here: the table is empty until the next reload().
void PhoneViewController::setDevice(const std::shared_ptr<Phone>& device) {
    m_device = device;
    m_calls.clear();
    reloadData();
}

void PhoneViewController::reload() {
    // Reading the calls asks the site for them while the line has none.
    m_calls = m_device ? m_device->calls() : EventList();
    reloadData();
}

// Counts the copy taken by reload(), so the count and the cells agree until the next reload, even
// if the phone's own list changes in between.
int PhoneViewController::numberOfRowsInSection(int) const {
    return int(m_calls.size());
}

TableCell PhoneViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    cell.reuseIdentifier = QStringLiteral("PhoneDeviceCell");
    // A row outside the copied calls gets an empty cell that still has its style and reuse
    // identifier.
    if (indexPath.row < 0 || indexPath.row >= m_calls.size())
        return cell;
    const EventRecord& call = m_calls.at(indexPath.row);
    // Both values go into one arg() call, so a caller name that happens to contain "%2" is shown
    // as it is and not filled in with the number.
    cell.text = QStringLiteral("%1: %2").arg(callText(call, "nm"), PhoneNumberFormatter::shown(callText(call, "nb")));
    const QDateTime date = Device::eventDate(call);
    cell.detail = date.isValid() ? m_dateFormatter.format(date) : QString();
    return cell;
}

void PhoneViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= m_calls.size())
        return;
    // A copy, not a reference into m_calls: reload() replaces that list, and the record is still
    // needed for the lookup and the sheet.
    const EventRecord call = m_calls.at(indexPath.row);
    const auto person = AddressBook::personMatchingNumber(AddressBook::open()->people(), callText(call, "nb"));
    if (!person) {
        showNotFoundSheet(call, indexPath);
        return;
    }
    auto* card = new ContactCardViewController;
    card->setPerson(*person);
    // The navigation controller receives the card when there is one; without it nobody would own
    // the card, so it is deleted here.
    if (navigationController())
        navigationController()->pushViewController(card, true);
    else
        delete card;
}

void PhoneViewController::showNotFoundSheet(const EventRecord& call, const IndexPath& indexPath) {
    ActionSheetPresenter* presenter = actionSheetPresenter();
    // With no presenter no sheet can be dismissed later, so the row is deselected at once.
    if (!presenter) {
        deselectRowAtIndexPath(indexPath, true);
        return;
    }
    const QString name = callText(call, "nm");
    const QString number = callText(call, "nb");
    ActionSheet sheet;
    sheet.title = QStringLiteral("%1 not found.").arg(name);
    sheet.cancelButtonTitle = QStringLiteral("Ignore");
    const QString callTitle = QStringLiteral("Call %1").arg(PhoneNumberFormatter::shown(number));
    // The call button is left out where calls cannot be placed; "Add to Contacts" and "Ignore"
    // remain.
    if (Dialler::canPlaceCalls())
        sheet.destructiveButtonTitle = callTitle;
    const QString addTitle = QStringLiteral("Add to Contacts");
    sheet.otherButtonTitles = QStringList{addTitle};
    // The sheet can be dismissed after this screen is destroyed. QPointer then reads null and the
    // handler stops, while the name, number and titles it needs are captured by value.
    QPointer<PhoneViewController> screen(this);
    sheet.dismissed = [screen, name, number, callTitle, addTitle, indexPath](const QString& button) {
        if (!screen)
            return;
        screen->deselectRowAtIndexPath(indexPath, true);
        // The pressed button is recognised by its title, so the handler compares with the very
        // strings put on the sheet. Whichever button closed it, the row has been deselected first.
        if (button == callTitle && Dialler::canPlaceCalls()) {
            Dialler::dial(number);
        } else if (button == addTitle && screen->navigationController()) {
            // A new card with what the line reported, for the user to complete and save.
            auto* card = new ContactCardViewController;
            card->setNewPerson({QString(), name, {{QString(), number}}});
            screen->navigationController()->pushViewController(card, true);
        }
    };
    presenter->showActionSheet(sheet);
}

void PhoneViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (m_device) {
        setTitle(m_device->name());
        FavoriteStar::install(this, std::static_pointer_cast<Device>(m_device), QString());
    }
    reload();
}
