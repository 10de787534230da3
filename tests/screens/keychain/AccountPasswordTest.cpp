// The account screen's password field against a real keychain.
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "app/SettingsKeys.h"
#include "link/XMPPManager.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsStore.h"
#include "screens/NavigationController.h"
#include "screens/OnlineViewController.h"
#include "screens/TableView.h"
#include "support/screens/ScreenTest.h"

namespace {
class AccountPasswordTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote screen tests"));
        CredentialStore::standard().removePassword();
    }
    void TearDown() override {
        CredentialStore::standard().removePassword();
        ScreenTest::TearDown();
    }
    OnlineViewController* showAccount() { return harness.present(new OnlineViewController); }
    static QLineEdit* field(OnlineViewController* account, int row) {
        return qobject_cast<QLineEdit*>(account->tableView()->controlForRow({0, row}));
    }
};
} // namespace

TEST_F(AccountPasswordTest, PasswordGoesToTheKeychainNeverToTheSettings) {
    OnlineViewController* account = showAccount();
    ASSERT_NE(field(account, 1), nullptr);
    field(account, 1)->setText(QStringLiteral("s3cret pass"));
    QTest::keyClick(field(account, 1), Qt::Key_Return);
    EXPECT_EQ(CredentialStore::standard().readPassword().value, QStringLiteral("s3cret pass"));
    EXPECT_TRUE(recorded.alerts.isEmpty());
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::password));
    SettingsStore::standard()->synchronize();
    QFile file(SettingsStore::standard()->filePath());
    if (file.open(QIODevice::ReadOnly))
        EXPECT_FALSE(file.readAll().contains("s3cret")) << "the password never reaches the settings file";

    // Coming back shows it (hidden).
    account = showAccount();
    EXPECT_EQ(field(account, 1)->text(), QStringLiteral("s3cret pass"));
    EXPECT_EQ(field(account, 1)->echoMode(), QLineEdit::Password);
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
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Credentials Required"));
}
