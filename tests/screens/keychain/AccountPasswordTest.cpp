// The account screen's password field against a real keychain.
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/SettingsKeys.h"
#include "link/XMPPManager.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsStore.h"
#include "screens/ViewController.h"
#include "screens/NavigationController.h"
#include "screens/OnlineViewController.h"
#include "screens/TableView.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestEnvironment.h"

namespace {
class AccountPasswordTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote screen tests"));
        CredentialStore::standard().removePassword();
        XMPPManager::setClientFactory([] { return std::unique_ptr<XmppClient>(); });
        XMPPManager::resetSharedForTesting();
    }
    void TearDown() override {
        CredentialStore::standard().removePassword();
        XMPPManager::resetSharedForTesting();
        XMPPManager::setClientFactory({});
        TestEnvironment::TearDown();
    }
    // Shows the account screen and waits for its keychain read.
    OnlineViewController* showAccount() {
        auto* account = new OnlineViewController;
        navigation = std::make_unique<NavigationController>(account);
        navigation->resize(320, 411);
        navigation->show();
        navigation->stackWillAppear();
        EXPECT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
        return account;
    }
    static QLineEdit* field(OnlineViewController* account, int row) {
        return qobject_cast<QLineEdit*>(account->tableView()->controlForRow({0, row}));
    }

    RecordingAlertPresenter alerts;
    std::unique_ptr<NavigationController> navigation;
};
} // namespace

TEST_F(AccountPasswordTest, PasswordGoesToTheKeychainNeverToTheSettings) {
    OnlineViewController* account = showAccount();
    ASSERT_NE(field(account, 1), nullptr);
    field(account, 1)->setText(QStringLiteral("s3cret pass"));
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("s3cret pass"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::password));
    SettingsStore::standard()->synchronize();
    QFile file(SettingsStore::standard()->filePath());
    if (file.open(QIODevice::ReadOnly))
        EXPECT_FALSE(file.readAll().contains("s3cret")) << "the password never reaches the settings file";

    // Coming back shows it (hidden).
    navigation.reset();
    account = showAccount();
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("s3cret pass"));
    EXPECT_EQ(field(account, 1)->echoMode(), QLineEdit::Password);
}

TEST_F(AccountPasswordTest, PasswordArrivesAfterThePushWithoutANestedEventLoop) {
    ASSERT_TRUE(CredentialStore::standard().writePassword(QStringLiteral("kept")).ok());
    navigation = std::make_unique<NavigationController>(new ViewController);
    navigation->resize(320, 411);
    navigation->show();
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    auto* account = new OnlineViewController;
    navigation->pushViewController(account, false);
    EXPECT_FALSE(timerRan) << "no event ran in the middle of the push";
    EXPECT_TRUE(account->isReadingPassword());

    ASSERT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("kept"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Passing through the field leaves the keychain alone; an edit replaces the password.
    account->textFieldDidEndEditing(QStringLiteral("Password"), QStringLiteral("kept"));
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("kept"));
}

TEST_F(AccountPasswordTest, PasswordTypedBeforeTheReadFinishesIsKept) {
    ASSERT_TRUE(CredentialStore::standard().writePassword(QStringLiteral("old")).ok());
    navigation = std::make_unique<NavigationController>(new ViewController);
    navigation->resize(320, 411);
    navigation->show();
    auto* account = new OnlineViewController;
    navigation->pushViewController(account, false);
    ASSERT_TRUE(account->isReadingPassword());
    QTest::keyClicks(field(account, 1), QStringLiteral("typed"));
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([account] { return !account->isReadingPassword(); }, 10000));
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("typed"));
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("typed"));
}

TEST_F(AccountPasswordTest, ClearedPasswordIsStoredEmptyAndTheNextConnectAsksForCredentials) {
    SettingsStore::standard()->setStringForKey(QStringLiteral("alice"), SettingsKeys::username);
    CredentialStore::standard().writePassword(QStringLiteral("old"));
    OnlineViewController* account = showAccount();
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("old"));
    field(account, 1)->clear();
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    EXPECT_EQ(CredentialStore::standard().readPassword().value.value_or(QString()), QString());

    XMPPManager::sharedManager()->go();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.front().title, QStringLiteral("Credentials Required"));
}
