// The account screen's fields and its connect row (the password is tested against a real keychain
// in the keychain program).
#include <QLineEdit>
#include <QTest>

#include "app/SettingsKeys.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsStore.h"
#include "screens/NavigationController.h"
#include "screens/OnlineViewController.h"
#include "screens/TableView.h"
#include "support/screens/ScreenTest.h"

namespace {
class OnlineTest : public ScreenTest {
protected:
    OnlineViewController* showAccount() {
        console = harness.present(new ConsoleViewController);
        account = harness.push(new OnlineViewController);
        return account;
    }
    QLineEdit* field(int row) const {
        return qobject_cast<QLineEdit*>(account->tableView()->controlForRow({0, row}));
    }

    ConsoleViewController* console = nullptr;
    OnlineViewController* account = nullptr;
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
    const Row rows[] = {{QStringLiteral("Username:"), QStringLiteral("Username"), false, QString()},
                        {QStringLiteral("Password:"), QStringLiteral("Password"), true, QString()},
                        {QStringLiteral("Device Name:"), QStringLiteral("Device Name"), false,
                         QStringLiteral("Kitchen Phone")}};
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
    account->selectRowAtIndexPath({1, 0});
    EXPECT_EQ(harness.top(), account) << "not at once";
    EXPECT_TRUE(recorded.alerts.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.top() == console; }, 3000));
    // go() ran: without an account it asks for credentials.
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Credentials Required"));
}
