// The account screen's password field against a real keychain.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "link/XMPPManager.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/settings/OnlineViewController.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace {
// Runs the account screen on the application's standard store, under a service name of its own.
// That name is fixed, so the password is removed before each test as well as after it: a run that
// broke off may have left one behind.
class AccountPasswordTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Must come before the removal, which would otherwise act on the entry of whatever name
        // was set before.
        CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote screen tests"));
        CredentialStore::standard().removePassword();
    }
    void TearDown() override {
        CredentialStore::standard().removePassword();
        ScreenTest::TearDown();
    }
    // Shows the account screen and waits for its keychain read.
    OnlineViewController* showAccount() {
        auto* account = harness.present(new OnlineViewController);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
        return account;
    }
    // Row 0 is the user name and row 1 the password. The result is null when the row's control is
    // not a line edit.
    static QLineEdit* field(OnlineViewController* account, int row) {
        return qobject_cast<QLineEdit*>(account->tableView()->controlForRow({0, row}));
    }
};
} // namespace

TEST_F(AccountPasswordTest, PasswordGoesToTheKeychainNeverToTheSettings) {
    OnlineViewController* account = showAccount();
    ASSERT_NE(field(account, 1), nullptr);
    // The user name goes to the settings with it, so that they are written out.
    field(account, 0)->setText(QStringLiteral("alice-7c1e"));
    // setText() changes the text without ending the edit; the Return key does that, and the value
    // is expected to be stored from then on.
    QTest::keyClick(field(account, 0), Qt::Key_Return);
    field(account, 1)->setText(QStringLiteral("s3cret pass"));
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    // Read without waiting, so the write has to be complete by the time the key press has been
    // handled.
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("s3cret pass"));
    EXPECT_TRUE(recorded.alerts.isEmpty());
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::password));

    // No file of the settings folder holds the password, whichever files were written.
    SettingsStore::standard()->synchronize();
    bool userNameWritten = false;
    // Hidden files and subfolders are included, so a temporary or backup copy would be found too.
    QDirIterator files(SettingsStore::storageDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QByteArray contents = file.readAll();
        // Only the part before the space is searched for, so a file that escapes the space cannot
        // hide the password.
        EXPECT_FALSE(contents.contains("s3cret")) << qPrintable(file.fileName());
        userNameWritten = userNameWritten || contents.contains("alice-7c1e");
    }
    EXPECT_TRUE(userNameWritten) << "the settings were written to the folder looked at";

    // Coming back shows it (hidden).
    account = showAccount();
    // This is a new screen with fields of its own, so the text can only have come from what was
    // stored.
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("s3cret pass"));
    EXPECT_EQ(field(account, 1)->echoMode(), QLineEdit::Password);
}

TEST_F(AccountPasswordTest, PasswordArrivesAfterThePushWithoutANestedEventLoop) {
    ASSERT_TRUE(CredentialStore::standard().writePassword(QStringLiteral("kept")).ok());
    harness.present(new ViewController);
    bool timerRan = false;
    // A timer of zero fires as soon as an event loop runs. If the push waited for the keychain in
    // a loop of its own, the flag would be set by the time it returned.
    QTimer::singleShot(0, [&] { timerRan = true; });
    auto* account = new OnlineViewController;
    harness.push(account);
    EXPECT_FALSE(timerRan) << "no event ran in the middle of the push";
    // The read has been started by the push but not finished, since its end is left to the event
    // loop.
    EXPECT_TRUE(account->isReadingPassword());

    ASSERT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("kept"));
    EXPECT_TRUE(recorded.alerts.isEmpty());
    // Passing through the field leaves the keychain alone; an edit replaces the password.
    account->textFieldDidEndEditing(QStringLiteral("Password"), QStringLiteral("kept"));
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("kept"));
}

TEST_F(AccountPasswordTest, PasswordTypedBeforeTheReadFinishesIsKept) {
    ASSERT_TRUE(CredentialStore::standard().writePassword(QStringLiteral("old")).ok());
    harness.present(new ViewController);
    auto* account = new OnlineViewController;
    harness.push(account);
    // Makes sure the typing falls within the read; were it already over, the test would prove
    // nothing.
    ASSERT_TRUE(account->isReadingPassword());
    QTest::keyClicks(field(account, 1), QStringLiteral("typed"));
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
    // By now the read of "old" has ended too, and its late result must replace neither the text in
    // the field nor the password just stored.
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("typed"));
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("typed"));
}

TEST_F(AccountPasswordTest, ClearedPasswordIsStoredEmptyAndTheNextConnectAsksForCredentials) {
    // With a user name in place, the empty password is the one credential missing when connecting.
    SettingsStore::standard()->setStringForKey(QStringLiteral("alice"), SettingsKeys::username);
    CredentialStore::standard().writePassword(QStringLiteral("old"));
    OnlineViewController* account = showAccount();
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("old"));
    field(account, 1)->clear();
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    // An empty entry and no entry at all both pass here; what matters is that "old" is gone.
    EXPECT_EQ(CredentialStore::standard().readPassword().value.value_or(QString()), QString());

    XMPPManager::sharedManager()->go();
    // Checked without waiting: the alert has to be raised within go() itself, and just once.
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Credentials Required"));
}
