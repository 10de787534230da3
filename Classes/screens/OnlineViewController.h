#pragma once

#include <QTimer>

#include "screens/TableViewController.h"

// The account screen: user name, password and device name of the Velmo Online account, stored as
// each field's editing ends, and "Connect to Velmo Online", which returns to the console half a
// second later and signs in again.
class OnlineViewController : public TableViewController {
    Q_OBJECT
public:
    static constexpr int textFieldTag = 312;
    static constexpr int goHomeDelayMs = 500;

    explicit OnlineViewController(QObject* parent = nullptr);

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // End of editing of the field with this placeholder.
    void textFieldDidEndEditing(const QString& placeholder, const QString& text);
    // The timer's action.
    void goHome();
    bool isGoingHome() const { return m_goHomeTimer != nullptr; }

private:
    QString m_storedPassword;
    QTimer* m_goHomeTimer = nullptr;
};
