/*
 * Collects alerts, sheets and opened addresses in lists, and lets a test answer the latest sheet.
 */
#include "support/UserInterfaceRecorder.h"

#include "platform/UrlOpener.h"

UserInterfaceRecorder::UserInterfaceRecorder() {
    AlertPresenter::setCurrent(this);
    // The handler captures the recorder, so the destructor must remove it.
    UrlOpener::setHandlerForTesting([this](const QUrl& url) {
        openedUrls.append(url);
        return urlOpenerAccepts;
    });
}

UserInterfaceRecorder::~UserInterfaceRecorder() {
    UrlOpener::setHandlerForTesting({});
    AlertPresenter::setCurrent(nullptr);
}

void UserInterfaceRecorder::showAlert(const QString& title, const QString& message, const QString& button) {
    alerts.append({title, message, button});
}

void UserInterfaceRecorder::showActionSheet(const ActionSheet& sheet) {
    sheets.append(sheet);
}

bool UserInterfaceRecorder::chooseInSheet(const QString& title) {
    if (sheets.isEmpty())
        return false;
    // A copy, because the callback may show another sheet, and appending to `sheets` could
    // invalidate a reference.
    const ActionSheet sheet = sheets.last();
    if (!sheet.buttonTitles().contains(title))
        return false;
    if (sheet.dismissed)
        sheet.dismissed(title);
    return true;
}
