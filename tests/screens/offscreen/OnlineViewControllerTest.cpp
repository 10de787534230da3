// The account screen's fields and its connect row (the password is tested against a real keychain
// in the keychain program).
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/settings/OnlineViewController.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
class OnlineTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // These tests have no keychain, for certain: reading and writing the password fail.
        m_hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmo-bus");
    }
    void TearDown() override {
        harness.dismiss();
        if (m_hadBus)
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        ScreenTest::TearDown();
    }
    // Shows the account screen over the console and waits for its keychain read.
    OnlineViewController* showAccount() {
        console = harness.present(new ConsoleViewController);
        account = harness.push(new OnlineViewController);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !account->isReadingPassword(); }, 10000));
        return account;
    }
    QLineEdit* field(int row) const { return qobject_cast<QLineEdit*>(account->tableView()->controlForRow({0, row})); }
    // Puts the keyboard in the field, as a tap into it does.
    bool focus(int row) {
        QApplication::setActiveWindow(harness.navigation());
        field(row)->setFocus(Qt::MouseFocusReason);
        return field(row)->hasFocus();
    }
    QStringList alertTitles() const {
        QStringList titles;
        for (const auto& alert : recorded.alerts)
            titles << alert.title;
        return titles;
    }

    ConsoleViewController* console = nullptr;
    OnlineViewController* account = nullptr;

private:
    bool m_hadBus = false;
    QByteArray m_bus;
};
} // namespace

TEST_F(OnlineTest, FirstUseShowsEmptyAccountAndThePhonesName) {
    DeviceInfo::current().setName(QStringLiteral("Kitchen Phone"));
    showAccount();
    EXPECT_EQ(account->title(), QStringLiteral("Velmo Online"));
    struct Row {
        QString label;
        QString placeholder;
        bool secure;
        QString text;
    };
    const Row rows[] = {
        {QStringLiteral("Username:"), QStringLiteral("Username"), false, QString()},
        {QStringLiteral("Password:"), QStringLiteral("Password"), true, QString()},
        {QStringLiteral("Device Name:"), QStringLiteral("Device Name"), false, QStringLiteral("Kitchen Phone")}};
    for (int row = 0; row < 3; ++row) {
        const TableCell cell = account->cell(0, row);
        EXPECT_EQ(cell.text, rows[row].label);
        EXPECT_EQ(cell.reuseIdentifier, QStringLiteral("OnlineSettingsTextCell"));
        ASSERT_TRUE(cell.textField.has_value());
        EXPECT_EQ(cell.textField->placeholder, rows[row].placeholder);
        EXPECT_EQ(cell.textField->tag, 312);
        EXPECT_EQ(cell.textField->frame, QRect(140, 11, 160, 44));
        EXPECT_EQ(cell.textField->secure, rows[row].secure);
        EXPECT_EQ(cell.textField->text, rows[row].text);
        ASSERT_NE(field(row), nullptr);
        EXPECT_EQ(field(row)->echoMode(), rows[row].secure ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(field(row)->placeholderText(), rows[row].placeholder);
    }
    const TableCell connect = account->cell(1, 0);
    EXPECT_EQ(connect.text, QStringLiteral("Connect to Velmo Online"));
    EXPECT_EQ(connect.textAlignment, Qt::AlignHCenter);
}

TEST_F(OnlineTest, FieldsAreStoredWhenTheirEditingEnds) {
    showAccount();
    field(0)->setText(QStringLiteral("alice"));
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::username)) << "typing stores nothing";
    QTest::keyClick(field(0), Qt::Key_Return);
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::username), QStringLiteral("alice"));

    field(2)->setText(QStringLiteral("Den"));
    QTest::keyClick(field(2), Qt::Key_Return);
    relaunchSettings();
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::deviceName), QStringLiteral("Den"));

    // Leaving and coming back shows what was stored.
    showAccount();
    EXPECT_EQ(field(0)->text(), QStringLiteral("alice"));
    EXPECT_EQ(field(2)->text(), QStringLiteral("Den"));
}

TEST_F(OnlineTest, EmptyTextIsStoredAndUnknownPlaceholdersStoreNothing) {
    SettingsStore::standard()->setStringForKey(QStringLiteral("bob"), SettingsKeys::username);
    showAccount();
    account->textFieldDidEndEditing(QStringLiteral("Username"), QString());
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::username), QString());
    account->textFieldDidEndEditing(QStringLiteral("Nickname"), QStringLiteral("x"));
    EXPECT_FALSE(SettingsStore::standard()->contains(QStringLiteral("Nickname")));
    EXPECT_FALSE(SettingsStore::standard()->contains(QStringLiteral("nickname")));
}

TEST_F(OnlineTest, ConnectReturnsToTheConsoleHalfASecondLaterAndSignsIn) {
    showAccount();
    recorded.alerts.clear(); // the keychain's absence (its own test)
    account->selectRowAtIndexPath({1, 0});
    EXPECT_EQ(harness.top(), account) << "not at once";
    EXPECT_TRUE(recorded.alerts.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.top() == console; }, 3000));
    // go() ran: without an account it asks for credentials.
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Credentials Required")});
}

TEST_F(OnlineTest, BackRightAfterConnectStillSignsIn) {
    showAccount();
    recorded.alerts.clear(); // the keychain's absence (its own test)
    QPointer<OnlineViewController> screen(account);
    account->selectRowAtIndexPath({1, 0});
    QTest::qWait(100);
    ASSERT_TRUE(harness.tapBack());
    EXPECT_EQ(harness.top(), console);
    // The account screen goes once its slide has ended (0.3 s), before the half second is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 3000));
    // go() ran all the same: without an account it asks for credentials.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded.alerts.isEmpty(); }, 3000));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Credentials Required")});
    EXPECT_EQ(harness.top(), console);
}

TEST_F(OnlineTest, KeychainReadErrorIsShownAndPassingThroughThePasswordWritesNothing) {
    showAccount();
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Password Not Available")});
    EXPECT_FALSE(recorded.alerts.front().message.isEmpty()) << "the keychain's own error";
    EXPECT_EQ(field(1)->text(), QString());

    // Tabbing through the empty field ends its editing with "": nothing is written (here a write
    // would fail and say "Password Not Saved").
    ASSERT_TRUE(focus(1));
    QTest::keyClick(field(1), Qt::Key_Tab);
    EXPECT_FALSE(field(1)->hasFocus());
    account->textFieldDidEndEditing(QStringLiteral("Password"), QString());
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Password Not Available")});

    // A typed password is an edit: it is written (and fails here, as it says).
    field(1)->setText(QStringLiteral("new"));
    QTest::keyClick(field(1), Qt::Key_Return);
    EXPECT_EQ(alertTitles(),
              (QStringList{QStringLiteral("Password Not Available"), QStringLiteral("Password Not Saved")}));
}

TEST_F(OnlineTest, ReturnStoresTheFieldOnceAndPassingThroughStoresNothing) {
    DeviceInfo::current().setName(QStringLiteral("Kitchen Phone"));
    showAccount();
    int usernameWrites = 0;
    int deviceNameWrites = 0;
    QObject context;
    SettingsStore::standard()->observeKey(SettingsKeys::username, &context, [&] { ++usernameWrites; });
    SettingsStore::standard()->observeKey(SettingsKeys::deviceName, &context, [&] { ++deviceNameWrites; });

    // Return ends the edit, and so does the loss of focus that follows it.
    ASSERT_TRUE(focus(0));
    QTest::keyClicks(field(0), QStringLiteral("alice"));
    QTest::keyClick(field(0), Qt::Key_Return);
    EXPECT_FALSE(field(0)->hasFocus());
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::username), QStringLiteral("alice"));
    EXPECT_EQ(usernameWrites, 1);

    // The device name field shows the phone's name; passing through it keeps the key unset.
    ASSERT_TRUE(focus(2));
    QTest::keyClick(field(2), Qt::Key_Tab);
    account->textFieldDidEndEditing(QStringLiteral("Device Name"), QStringLiteral("Kitchen Phone"));
    EXPECT_EQ(deviceNameWrites, 0);
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::deviceName));
}

TEST_F(OnlineTest, ConnectStoresTheFieldBeingEditedFirst) {
    SettingsStore::standard()->setStringForKey(QStringLiteral("old"), SettingsKeys::username);
    showAccount();
    ASSERT_TRUE(focus(0));
    field(0)->selectAll();
    QTest::keyClicks(field(0), QStringLiteral("carol"));
    account->selectRowAtIndexPath({1, 0});
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::username), QStringLiteral("carol"))
        << "stored before the connection starts";
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.top() == console; }, 3000));
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::username), QStringLiteral("carol"));
}
