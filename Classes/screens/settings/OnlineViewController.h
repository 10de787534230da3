#pragma once

#include <QPointer>
#include <QTimer>

#include "ui/TableViewController.h"

class CredentialStore;
class NavigationController;
class QLineEdit;

// The account screen: user name, password and device name of the Velmo Online account, stored as
// each field's editing ends, and "Connect to Velmo Online", which returns to the console half a
// second later and signs in again. A field is stored only when its text differs from what the
// screen showed, so a field that was merely passed through never overwrites what is stored.
class OnlineViewController : public TableViewController {
    Q_OBJECT
public:
    static constexpr int textFieldTag = 312;
    static constexpr int goHomeDelayMs = 500;

    // The password is read from and stored in `credentials`, the keychain when none is given.
    explicit OnlineViewController(const CredentialStore* credentials = nullptr, QObject* parent = nullptr);

    // The account, the connect row, and (a desktop's own) "Reconnect Automatically:".
    int numberOfSections() const override { return 3; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // End of editing of the field with this placeholder.
    void textFieldDidEndEditing(const QString& placeholder, const QString& text);
    void reconnectAutomaticallyChanged(bool on);
    // The timer's action: back to the root of `navigation` (when it is still there), and sign in.
    static void goHome(NavigationController* navigation);
    bool isGoingHome() const { return !m_goHomeTimer.isNull(); }
    // The keychain is read from the event loop after the screen appears.
    bool isReadingPassword() const { return m_readingPassword; }

private:
    // What the field with this placeholder shows when nothing was typed into it.
    QString shownText(const QString& placeholder) const;
    QLineEdit* field(int row);
    void readPassword();
    const CredentialStore& credentials() const;

    const CredentialStore* m_credentials = nullptr;
    QString m_storedPassword;
    bool m_readingPassword = false;
    // Counts password reads and writes: a read that finishes after a newer write is stale.
    quint64 m_passwordGeneration = 0;
    // Owned by the connection manager; gone once it has fired.
    QPointer<QTimer> m_goHomeTimer;
};
