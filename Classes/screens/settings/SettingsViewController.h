#pragma once

#include <QPointer>
#include <QUrl>

#include "screens/common/ListViewController.h"

// The settings menu: the account, display and privacy screens, feedback by e-mail and the credits.
class SchemeHandlerLookup;

class SettingsViewController : public ListViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QObject* parent = nullptr);

    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // The "mailto:" address handed to the mail program: feedback address, subject and body.
    static QUrl feedbackMailUrl();
    // Hands the mail to the desktop's mail program once the desktop has said it has one; the
    // alert when it has none or the program does not take it.
    void sendFeedback();
    bool isLookingForMailProgram() const { return !m_mailProgramLookup.isNull(); }

private:
    QPointer<SchemeHandlerLookup> m_mailProgramLookup;
};
