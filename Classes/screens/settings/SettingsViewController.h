#pragma once

#include <QUrl>

#include "screens/common/ListViewController.h"

// The settings menu: the account, display and privacy screens, feedback by e-mail and the credits.
class SettingsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QObject* parent = nullptr);

    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // The "mailto:" address handed to the mail program: feedback address, subject and body.
    static QUrl feedbackMailUrl();
    void sendFeedback();
};
