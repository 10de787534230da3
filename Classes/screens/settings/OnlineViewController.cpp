#include "screens/settings/OnlineViewController.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>

#include "link/XMPPManager.h"
#include "platform/AlertPresenter.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/ScreensLog.h"
#include "screens/common/SettingsLook.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
struct Field {
    const char* label;
    const char* placeholder;
    bool secure;
};
constexpr Field fields[] = {
    {"Username:", "Username", false},
    {"Password:", "Password", true},
    {"Device Name:", "Device Name", false},
};
} // namespace

OnlineViewController::OnlineViewController(const CredentialStore* credentials, QObject* parent)
    : TableViewController(TableStyle::Grouped, parent)
    , m_credentials(credentials) {
    setTitle(QStringLiteral("Velmo Online"));
}

const CredentialStore& OnlineViewController::credentials() const {
    return m_credentials ? *m_credentials : CredentialStore::standard();
}

int OnlineViewController::numberOfRowsInSection(int section) const {
    return section == 0 ? 3 : 1;
}

void OnlineViewController::reconnectAutomaticallyChanged(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::reconnectAutomatically);
    SettingsStore::standard()->synchronize();
    XMPPManager::sharedManager()->reconnectSettingChanged();
}

TableCell OnlineViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    if (indexPath.section == 2) {
        cell.text = QStringLiteral("Reconnect Automatically:");
        cell.selectionStyle = TableCell::SelectionStyle::None;
        TableCell::Switch toggle;
        toggle.on = SettingsStore::standard()->boolForKey(SettingsKeys::reconnectAutomatically).value_or(true);
        toggle.changed = [self = const_cast<OnlineViewController*>(this)](bool on) {
            self->reconnectAutomaticallyChanged(on);
        };
        cell.toggle = toggle;
        return cell;
    }
    if (indexPath.section == 1) {
        cell.reuseIdentifier = QStringLiteral("OnlineSettingsButtonsCell");
        cell.text = QStringLiteral("Connect to Velmo Online");
        cell.textAlignment = Qt::AlignHCenter;
        return cell;
    }
    const Field& field = fields[qBound(0, indexPath.row, 2)];
    cell.reuseIdentifier = QStringLiteral("OnlineSettingsTextCell");
    cell.text = QString::fromLatin1(field.label);
    cell.selectionStyle = TableCell::SelectionStyle::None;
    TableCell::TextField textField;
    textField.tag = textFieldTag;
    textField.placeholder = QString::fromLatin1(field.placeholder);
    textField.secure = field.secure;
    textField.text = shownText(textField.placeholder);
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
    reloadData();
    // Asked once per appearance, not for every redraw of the table.
    readPassword();
}

QString OnlineViewController::shownText(const QString& placeholder) const {
    SettingsStore* settings = SettingsStore::standard();
    if (placeholder == QStringLiteral("Username"))
        return settings->stringForKey(SettingsKeys::username).value_or(QString());
    if (placeholder == QStringLiteral("Password"))
        return m_storedPassword;
    if (placeholder == QStringLiteral("Device Name"))
        return settings->stringForKey(SettingsKeys::deviceName).value_or(DeviceInfo::current().name());
    return {};
}

QLineEdit* OnlineViewController::field(int row) {
    return tableView() ? qobject_cast<QLineEdit*>(tableView()->controlForRow({0, row})) : nullptr;
}

void OnlineViewController::readPassword() {
    if (m_readingPassword)
        return;
    m_readingPassword = true;
    // The keychain answers from the event loop: a nested loop here would run other events (timers,
    // network, a second push) in the middle of this screen's appearance.
    const quint64 generation = ++m_passwordGeneration;
    credentials().readPasswordLater(this, [this, generation](const CredentialStore::Result& result) {
        m_readingPassword = false;
        if (generation != m_passwordGeneration)
            return; // a password was stored meanwhile; it is what the field shows
        if (!result.ok()) {
            // The field keeps showing what it showed; unless a password is typed, nothing is
            // written over the one in the keychain.
            AlertPresenter::current().showAlert(QStringLiteral("Password Not Available"), result.error,
                                                QStringLiteral("OK"));
            return;
        }
        m_storedPassword = result.value.value_or(QString());
        QLineEdit* password = field(1);
        if (password && !password->isModified())
            password->setText(m_storedPassword);
    });
}

void OnlineViewController::textFieldDidEndEditing(const QString& placeholder, const QString& text) {
    SettingsStore* settings = SettingsStore::standard();
    // Return and the loss of focus both end an edit, and tabbing through a field ends one too:
    // only a text that differs from what the field showed is an edit worth storing.
    const bool edited = text != shownText(placeholder);
    bool saved = true;
    if (edited && placeholder == QStringLiteral("Username")) {
        saved = settings->setStringForKey(text, SettingsKeys::username);
    } else if (edited && placeholder == QStringLiteral("Device Name")) {
        saved = settings->setStringForKey(text, SettingsKeys::deviceName);
    } else if (edited && placeholder == QStringLiteral("Password")) {
        ++m_passwordGeneration;
        const auto result = credentials().writePassword(text);
        if (result.ok()) {
            m_storedPassword = text;
        } else {
            // Never fall back to the plain settings: tell the user the password was not kept.
            qCWarning(lcScreens) << "password not stored:" << result.error;
            AlertPresenter::current().showAlert(QStringLiteral("Password Not Saved"), result.error,
                                                QStringLiteral("OK"));
        }
    }
    settings->synchronize();
    if (!saved) {
        AlertPresenter::current().showAlert(
            QStringLiteral("Settings Not Saved"),
            QStringLiteral("The account settings could not be written to this phone's storage; they "
                           "are used until the application quits."),
            QStringLiteral("OK"));
    }
}

void OnlineViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.section != 1 || m_goHomeTimer)
        return;
    // A field still being edited is stored before the connection starts with the settings; its
    // loss of focus later finds nothing new to store.
    for (int row = 0; row < numberOfRowsInSection(0); ++row) {
        if (QLineEdit* edit = field(row); edit && edit->hasFocus())
            textFieldDidEndEditing(edit->placeholderText(), edit->text());
    }
    // The timer belongs to the connection manager, not to this screen: Back during the half
    // second deletes the screen after its slide, and the connect must happen all the same.
    XMPPManager* manager = XMPPManager::sharedManager();
    m_goHomeTimer = new QTimer(manager);
    m_goHomeTimer->setSingleShot(true);
    m_goHomeTimer->setInterval(goHomeDelayMs);
    connect(m_goHomeTimer, &QTimer::timeout, manager,
            [timer = m_goHomeTimer, navigation = QPointer<NavigationController>(navigationController())] {
                goHome(navigation);
                timer->deleteLater();
            });
    m_goHomeTimer->start();
}

void OnlineViewController::goHome(NavigationController* navigation) {
    if (navigation)
        navigation->popToRootViewController(true);
    XMPPManager::sharedManager()->go();
}
