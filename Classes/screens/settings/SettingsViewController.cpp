#include "screens/settings/SettingsViewController.h"

#include <QUrlQuery>

#include "BuildConfig.h"
#include "platform/AlertPresenter.h"
#include "platform/SchemeHandlerLookup.h"
#include "platform/UrlOpener.h"
#include "screens/common/SettingsLook.h"
#include "screens/settings/AboutTableViewController.h"
#include "screens/settings/DesktopSettingsViewController.h"
#include "screens/settings/DisplaySettingsViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/PrivacySettingsViewController.h"

namespace {
// A row of the menu and the screen it opens; feedback opens none (it goes to the mail program).
struct MenuRow {
    QString text;
    std::function<ViewController*()> open;
};

const QString sendFeedbackText = QStringLiteral("Send Feedback");

QList<MenuRow> menuRows() {
    return {
        {QStringLiteral("Velmo Online Settings"), [] { return new OnlineViewController; }},
        {QStringLiteral("Display Settings"), [] { return new DisplaySettingsViewController; }},
        {QStringLiteral("Privacy Settings"), [] { return new PrivacySettingsViewController; }},
        {sendFeedbackText, {}},
        {QStringLiteral("About Velmo Remote"), [] { return new AboutTableViewController; }},
        // A desktop's own: the tray and notifications.
        {QStringLiteral("Desktop Settings"), [] { return new DesktopSettingsViewController; }},
    };
}
} // namespace

SettingsViewController::SettingsViewController(QObject* parent)
    : ListViewController(TableStyle::Grouped, parent) {
    setListTitle(QStringLiteral("Settings"));
    addSection(listSection(
        {}, &menuRows,
        [](const MenuRow& row) {
            TableCell cell;
            cell.text = row.text;
            cell.accessory = TableCell::Accessory::DisclosureIndicator;
            return cell;
        },
        [](const MenuRow& row) { return row.open ? row.open() : nullptr; }));
}

void SettingsViewController::viewWillAppear(bool animated) {
    ListViewController::viewWillAppear(animated);
    SettingsLook::apply(this);
}

void SettingsViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (cell(indexPath.section, indexPath.row).text == sendFeedbackText) {
        deselectRowAtIndexPath(indexPath, true);
        sendFeedback();
        return;
    }
    ListViewController::didSelectRowAtIndexPath(indexPath);
}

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
    if (m_mailProgramLookup)
        return; // the desktop is still being asked about the last tap
    // The message is written in the user's mail program; when there is none, say so. The desktop's
    // opener only says whether it started, so whether a mail program is registered is asked first.
    m_mailProgramLookup = new SchemeHandlerLookup(QStringLiteral("mailto"), this);
    connect(m_mailProgramLookup, &SchemeHandlerLookup::answered, this, [this](SchemeHandlerLookup::Answer answer) {
        m_mailProgramLookup->deleteLater();
        m_mailProgramLookup = nullptr;
        // A desktop that could not be asked is left to the opener's own answer.
        if (answer == SchemeHandlerLookup::Answer::NotRegistered || !UrlOpener::openUrl(feedbackMailUrl()))
            AlertPresenter::current().showAlert(QStringLiteral("Email"),
                                                QStringLiteral("No mail program is set up to send the feedback."),
                                                QStringLiteral("OK"));
    });
}
