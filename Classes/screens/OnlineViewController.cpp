/*
 * Shows the account fields in one section and a connect button in another, and stores each field
 * when its editing ends. User name and device name go to the settings store, the password to the
 * credential store, with a copy in m_storedPassword from which its cell is filled. Touching the
 * button starts a single-shot timer; when it fires, the navigation returns to its root and
 * XMPPManager is told to go.
 */
#include "screens/OnlineViewController.h"

#include <QLoggingCategory>

#include "app/SettingsKeys.h"
#include "link/XMPPManager.h"
#include "platform/AlertPresenter.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsStore.h"
#include "screens/NavigationController.h"
#include "screens/SettingsLook.h"

Q_LOGGING_CATEGORY(lcAccount, "velmo.screens")

namespace {
struct Field {
    const char* label;
    const char* placeholder;
    bool secure;
};
// The order is the row order, and the switch in cellForRowAtIndexPath must match it. The
// placeholders also serve as keys in textFieldDidEndEditing: a text changed only here would no
// longer be stored.
constexpr Field fields[] = {
    {"Username:", "Username", false},
    {"Password:", "Password", true},
    {"Device Name:", "Device Name", false},
};
} // namespace

OnlineViewController::OnlineViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Velmo Online"));
}

int OnlineViewController::numberOfRowsInSection(int section) const {
    return section == 0 ? 3 : 1;
}

TableCell OnlineViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    if (indexPath.section == 1) {
        cell.reuseIdentifier = QStringLiteral("OnlineSettingsButtonsCell");
        cell.text = QStringLiteral("Connect to Velmo Online");
        cell.textAlignment = Qt::AlignHCenter;
        return cell;
    }
    // A row past the end is clamped, so row 5 would get the device name's texts, and the switch
    // below treats it alike through its default case.
    const Field& field = fields[qBound(0, indexPath.row, 2)];
    cell.reuseIdentifier = QStringLiteral("OnlineSettingsTextCell");
    cell.text = QString::fromLatin1(field.label);
    cell.selectionStyle = TableCell::SelectionStyle::None;
    TableCell::TextField textField;
    textField.tag = textFieldTag;
    textField.placeholder = QString::fromLatin1(field.placeholder);
    textField.secure = field.secure;
    SettingsStore* settings = SettingsStore::standard();
    switch (indexPath.row) {
    case 0:
        textField.text = settings->stringForKey(SettingsKeys::username).value_or(QString());
        break;
    case 1:
        textField.text = m_storedPassword;
        break;
    default:
        // Until a device name is stored the device's own name is shown; it is not written to the
        // settings unless editing of the field ends.
        textField.text =
            settings->stringForKey(SettingsKeys::deviceName).value_or(DeviceInfo::current().name());
        break;
    }
    // The placeholder is captured by value because the local textField is gone by the time editing
    // ends. Cells are built in a const method while storing changes the controller, hence the
    // const_cast.
    textField.editingEnded = [this, placeholder = textField.placeholder](const QString& text) {
        const_cast<OnlineViewController*>(this)->textFieldDidEndEditing(placeholder, text);
    };
    cell.textField = textField;
    return cell;
}

void OnlineViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Velmo Online"));
    SettingsLook::apply(this);
    // The keychain is asked once per appearance, not for every redraw of the table.
    m_storedPassword = CredentialStore::standard().readPassword().value.value_or(QString());
    // Must follow the password read, since the password cell takes its text from m_storedPassword;
    // with no password read, the field is empty.
    reloadData();
}

void OnlineViewController::textFieldDidEndEditing(const QString& placeholder, const QString& text) {
    SettingsStore* settings = SettingsStore::standard();
    if (placeholder == QStringLiteral("Username")) {
        settings->setStringForKey(text, SettingsKeys::username);
    } else if (placeholder == QStringLiteral("Device Name")) {
        settings->setStringForKey(text, SettingsKeys::deviceName);
    } else if (placeholder == QStringLiteral("Password")) {
        const auto result = CredentialStore::standard().writePassword(text);
        if (result.ok()) {
            // Changed only after a successful write, so a redraw never shows a password that was
            // refused.
            m_storedPassword = text;
        } else {
            // Never fall back to the plain settings: tell the user the password was not kept.
            qCWarning(lcAccount) << "password not stored:" << result.error;
            AlertPresenter::current().showAlert(QStringLiteral("Password Not Saved"), result.error,
                                                QStringLiteral("OK"));
        }
    }
    settings->synchronize();
}

void OnlineViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // A pending timer means the button was already touched, so further touches during the 500 ms
    // are ignored.
    if (indexPath.section != 1 || m_goHomeTimer)
        return;
    m_goHomeTimer = new QTimer(this);
    m_goHomeTimer->setSingleShot(true);
    m_goHomeTimer->setInterval(goHomeDelayMs);
    connect(m_goHomeTimer, &QTimer::timeout, this, &OnlineViewController::goHome);
    m_goHomeTimer->start();
}

void OnlineViewController::goHome() {
    if (NavigationController* navigation = navigationController())
        navigation->popToRootViewController(true);
    XMPPManager::sharedManager()->go();
    if (m_goHomeTimer) {
        // This runs inside the timer's own timeout signal, so the timer must not be deleted
        // directly. Clearing the pointer lets the button work again.
        m_goHomeTimer->deleteLater();
        m_goHomeTimer = nullptr;
    }
}
