/*
 * Shows a fixed grouped table of five rows; row 3 starts a feedback message in the mail program
 * and the others push a new screen on the navigation stack. The texts, the row count and the
 * switch in didSelectRowAtIndexPath are tied together by row number alone, so a row that is added
 * or moved must be changed in all three places.
 */
#include "screens/SettingsViewController.h"

#include <QUrlQuery>

#include "BuildConfig.h"
#include "platform/AlertPresenter.h"
#include "platform/UrlOpener.h"
#include "screens/AboutTableViewController.h"
#include "screens/DisplaySettingsViewController.h"
#include "screens/NavigationController.h"
#include "screens/OnlineViewController.h"
#include "screens/PrivacySettingsViewController.h"

namespace {
const char* const rowTexts[] = {"Velmo Online Settings", "Display Settings", "Privacy Settings",
                                "Send Feedback", "About Velmo Remote"};
} // namespace

SettingsViewController::SettingsViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Settings"));
}

int SettingsViewController::numberOfRowsInSection(int) const {
    return 5;
}

TableCell SettingsViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    // The clamp keeps the index inside rowTexts: row 7 would read entry 4 and row -1 entry 0.
    cell.text = QString::fromLatin1(rowTexts[qBound(0, indexPath.row, 4)]);
    cell.accessory = TableCell::Accessory::DisclosureIndicator;
    return cell;
}

void SettingsViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Settings"));
    // A screen that is not on a stack has no navigation controller, so there is nothing to set the
    // picture on.
    if (navigationController())
        navigationController()->setBackgroundImageName(QStringLiteral("cloth.png"));
    setBackgroundTransparent(true);
}

void SettingsViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    NavigationController* navigation = navigationController();
    switch (indexPath.row) {
    case 0:
        if (navigation)
            navigation->pushViewController(new OnlineViewController, true);
        break;
    case 1:
        if (navigation)
            navigation->pushViewController(new DisplaySettingsViewController, true);
        break;
    case 2:
        if (navigation)
            navigation->pushViewController(new PrivacySettingsViewController, true);
        break;
    case 3:
        // No screen is pushed for this row, so the table would not go through another appearance
        // that drops the highlight; it is dropped here.
        deselectRowAtIndexPath(indexPath, true);
        sendFeedback();
        break;
    case 4:
        if (navigation)
            navigation->pushViewController(new AboutTableViewController, true);
        break;
    default:
        break;
    }
}

// A mailto URL has no host: the address is its path, and the subject and body follow as query
// items.
QUrl SettingsViewController::feedbackMailUrl() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromUtf8(BuildConfig::feedbackAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Velmo Remote Feedback"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("Please enter your feedback here."));
    url.setQuery(query);
    return url;
}

void SettingsViewController::sendFeedback() {
    // The message is written in the user's mail program; when there is none, say so.
    if (!UrlOpener::openUrl(feedbackMailUrl()))
        AlertPresenter::current().showAlert(QStringLiteral("Email"),
                                            QStringLiteral("No mail program is set up to send the feedback."),
                                            QStringLiteral("OK"));
}
