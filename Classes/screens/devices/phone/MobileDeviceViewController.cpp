/*
 * Presents one mobile device as a grouped table and acts on touches: calling its number or its
 * last caller, opening its map, activating its beacon. The cells are built from the device on each
 * request, so a reload is all it takes to show changed data. Whether a row can be touched is
 * decided by numberCallable(), lastCallerCallable() and hasPosition(), which serve both the look
 * of the cell and the handling of the touch. Both kinds of call go through showCallSheet(), and
 * nothing is dialled until the user confirms there. Without a device the table still draws, with
 * empty or placeholder details.
 */
#include "screens/devices/phone/MobileDeviceViewController.h"

#include "model/MobileDevice.h"
#include "model/PhoneNumberFormatter.h"
#include "platform/Dialler.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"
#include "screens/devices/phone/MobileDeviceLocationViewController.h"
#include "ui/ActionSheetPresenter.h"
#include "ui/NavigationController.h"

namespace {
const QString unavailable = QStringLiteral("Unavailable");

} // namespace

MobileDeviceViewController::MobileDeviceViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    observeWhileVisible({NotificationNames::modelUpdated, NotificationNames::viewRefresh}, [this] { reload(); });
}

MobileDeviceViewController::~MobileDeviceViewController() = default;

void MobileDeviceViewController::setDevice(const std::shared_ptr<MobileDevice>& device) {
    m_device = device;
    reloadData();
}

void MobileDeviceViewController::reload() {
    reloadData();
}

// These counts go with the switches in cellForRowAtIndexPath(): its last Metadata case is a
// default, so a fifth row would repeat "Software" until it gets a case of its own.
int MobileDeviceViewController::numberOfRowsInSection(int section) const {
    switch (section) {
    case Metadata:
        return 4;
    case LocationSection:
        return 2;
    case Caller:
    case Beacon:
        return 1;
    default:
        return 0;
    }
}

bool MobileDeviceViewController::numberCallable() const {
    // The device's address is the number that gets dialled, so an empty one, shown as
    // "Unavailable", cannot be called.
    return m_device && !m_device->address().isEmpty() && Dialler::canPlaceCalls();
}

bool MobileDeviceViewController::lastCallerCallable() const {
    if (!m_device)
        return false;
    const QString caller = m_device->lastCaller();
    // The record may hold the word "Unavailable" itself in place of a number; without this test
    // the sheet would offer to dial that word.
    return !caller.isEmpty() && caller != unavailable && Dialler::canPlaceCalls();
}

bool MobileDeviceViewController::hasPosition() const {
    return m_device && m_device->hasPosition();
}

TableCell MobileDeviceViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.style = TableCell::Style::Value1;
    cell.selectionStyle = TableCell::SelectionStyle::None;
    // Rows start out inert. A case that sets this gets the blue selection and the arrow after the
    // switch, so the look is decided in one place.
    bool touchable = false;
    switch (indexPath.section) {
    case Metadata:
        cell.reuseIdentifier = QStringLiteral("MobileDeviceMetadataCellIdentifier");
        switch (indexPath.row) {
        case 0: {
            cell.text = QStringLiteral("Phone Number");
            const QString address = m_device ? m_device->address() : QString();
            cell.detail = address.isEmpty() ? unavailable : PhoneNumberFormatter::shown(address);
            touchable = numberCallable();
            break;
        }
        case 1:
            cell.text = QStringLiteral("Platform");
            cell.detail = m_device ? m_device->platform() : QString();
            break;
        case 2:
            cell.text = QStringLiteral("Hardware");
            cell.detail = m_device ? m_device->model() : QString();
            break;
        default:
            cell.text = QStringLiteral("Software");
            cell.detail = m_device ? m_device->version() : QString();
            break;
        }
        break;
    case LocationSection:
        cell.reuseIdentifier = QStringLiteral("MobileDeviceLocationCellIdentifier");
        if (indexPath.row == 0) {
            cell.text = QStringLiteral("Status");
            cell.detail = m_device ? m_device->status() : QString();
        } else {
            cell.text = QStringLiteral("Location");
            touchable = hasPosition();
            // Depends on the line above: the same answer picks the text and makes the row
            // touchable, so "View Map" never stands on a row that does nothing.
            cell.detail = touchable ? QStringLiteral("View Map") : QStringLiteral("Unknown");
        }
        break;
    case Caller: {
        cell.reuseIdentifier = QStringLiteral("MobileDeviceCallerCellIdentifier");
        cell.text = QStringLiteral("Last Caller");
        const QString caller = m_device ? m_device->lastCaller() : QString();
        // An empty caller and the stored word both end as the placeholder, which keeps the word
        // away from the number formatter.
        cell.detail = caller.isEmpty() || caller == unavailable ? unavailable : PhoneNumberFormatter::shown(caller);
        touchable = lastCallerCallable();
        break;
    }
    default:
        cell.reuseIdentifier = QStringLiteral("MobileDeviceBeaconCellIdentifier");
        cell.style = TableCell::Style::Default;
        cell.text = QStringLiteral("Activate Beacon");
        cell.textAlignment = Qt::AlignHCenter;
        cell.selectionStyle = TableCell::SelectionStyle::Blue;
        // Returns before the touchable step: the beacon row is a centred button, blue when
        // selected but without the arrow of the rows that lead on.
        return cell;
    }
    if (touchable) {
        cell.selectionStyle = TableCell::SelectionStyle::Blue;
        cell.accessory = TableCell::Accessory::DisclosureIndicator;
    }
    return cell;
}

void MobileDeviceViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (m_device) {
        // The conditions are asked again because an inert row can reach this method too, and the
        // device may have changed since its cell was drawn.
        if (indexPath == IndexPath{Metadata, 0} && numberCallable()) {
            showCallSheet(QStringLiteral("Call %1").arg(m_device->name()), m_device->address());
        } else if (indexPath == IndexPath{LocationSection, 1} && hasPosition()) {
            // Created without a parent, so when there is no navigation controller to push it on,
            // it has to be deleted here.
            auto* map = new MobileDeviceLocationViewController;
            map->setDevice(m_device);
            if (navigationController())
                navigationController()->pushViewController(map, true);
            else
                delete map;
        } else if (indexPath == IndexPath{Caller, 0} && lastCallerCallable()) {
            const QString caller = m_device->lastCaller();
            // The title gets the formatted number, the sheet the raw one, which is what will be
            // dialled.
            showCallSheet(QStringLiteral("Call %1").arg(PhoneNumberFormatter::shown(caller)), caller);
        } else if (indexPath.section == Beacon) {
            m_device->beacon();
        }
    }
    // Outside the device test, so the row does not stay highlighted whatever the touch led to,
    // even with no device set.
    deselectRowAtIndexPath(indexPath, true);
}

void MobileDeviceViewController::showCallSheet(const QString& title, const QString& number) {
    // With no presenter to show the sheet, the touch ends here and no call is placed, since the
    // user could not confirm it.
    ActionSheetPresenter* presenter = actionSheetPresenter();
    if (!presenter)
        return;
    ActionSheet sheet;
    sheet.title = title;
    sheet.destructiveButtonTitle = QStringLiteral("Place Call");
    sheet.cancelButtonTitle = QStringLiteral("Ignore");
    // The sheet carries the number it offers (unformatted), so a device named like its last
    // caller's formatted number still dials the number the user chose.
    sheet.dismissed = [number](const QString& button) {
        // The choice arrives as the button's title, so this text must stay equal to
        // destructiveButtonTitle above; "Ignore" or any other title dials nothing.
        if (button == QLatin1String("Place Call"))
            Dialler::dial(number);
    };
    presenter->showActionSheet(sheet);
}

void MobileDeviceViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // The title and the star need a device; the background and the reload below are done without
    // one as well.
    if (m_device) {
        setTitle(m_device->name());
        FavoriteStar::install(this, std::static_pointer_cast<Device>(m_device), QString());
    }
    if (navigationController())
        navigationController()->setBackgroundImageName(QStringLiteral("cloth.png"));
    setBackgroundTransparent(true);
    // Brings in what changed in the device while the screen was not shown.
    reloadData();
}
