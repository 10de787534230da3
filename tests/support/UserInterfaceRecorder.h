#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "platform/AlertPresenter.h"
#include "ui/ActionSheetPresenter.h"

// Records what the application would show or hand to the system instead of doing it: alerts,
// action sheets (give it to a navigation stack as its sheet presenter) and the addresses handed to
// the browser or the mail program. Installs itself as the alert presenter and the address opener
// while it lives.
class UserInterfaceRecorder : public AlertPresenter, public ActionSheetPresenter {
public:
    struct Alert {
        QString title;
        QString message;
        QString button;
    };

    UserInterfaceRecorder();
    ~UserInterfaceRecorder() override;
    UserInterfaceRecorder(const UserInterfaceRecorder&) = delete;
    UserInterfaceRecorder& operator=(const UserInterfaceRecorder&) = delete;

    void showAlert(const QString& title, const QString& message, const QString& button) override;
    void showActionSheet(const ActionSheet& sheet) override;

    // Dismisses the last sheet shown as if its button `title` was touched. False when no sheet was
    // shown or it has no such button.
    bool chooseInSheet(const QString& title);

    QList<Alert> alerts;
    QList<ActionSheet> sheets;
    QList<QUrl> openedUrls;
    // Whether the system takes the addresses (false: no browser or mail program).
    bool urlOpenerAccepts = true;
};
