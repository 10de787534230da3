// Settings, display, privacy and credits screens.
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/PhotoCache.h"
#include "platform/SchemeHandlerLookup.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/settings/AboutTableViewController.h"
#include "screens/settings/DesktopSettingsViewController.h"
#include "screens/settings/DisplaySettingsViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/PhotoCacheLimitViewController.h"
#include "screens/settings/PrivacySettingsViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
// Base of the settings tests: each one presents a screen through the harness, acts on it by row or
// by switch, then checks the drawn table, the navigation stack, the settings store or what was
// recorded in place of alerts and opened addresses. MailProgramTest builds on it for the one row
// that asks the desktop something. Tests that store a value call relaunchSettings() before the
// last check, so the value is read back from storage and not from memory.
class SettingsScreensTest : public ScreenTest {
protected:
    // The cast gives nullptr for a row whose control is not a button, so a test that is not sure
    // of its row checks the result before using it.
    static QAbstractButton* switchOf(TableViewController* screen, IndexPath indexPath) {
        return qobject_cast<QAbstractButton*>(screen->tableView()->controlForRow(indexPath));
    }
};
} // namespace

TEST_F(SettingsScreensTest, SettingsRowsOpenTheirScreens) {
    auto* settings = harness.present(new SettingsViewController);
    EXPECT_EQ(settings->title(), QStringLiteral("Settings"));
    EXPECT_EQ(harness.navigation()->backgroundImageName(), QStringLiteral("cloth.png"));
    EXPECT_TRUE(settings->backgroundTransparent());
    // The order of the rows counts beyond this test: sendFeedback() in MailProgramTest selects
    // "Send Feedback" by its place, {0, 3}.
    EXPECT_EQ(ScreenHarness::tableText(settings), ScreenHarness::block(R"(
        #
        default "Velmo Online Settings" disclosure
        default "Display Settings" disclosure
        default "Privacy Settings" disclosure
        default "Send Feedback" disclosure
        default "About Velmo Remote" disclosure
        default "Desktop Settings" disclosure
    )"));

    // Notes the top screen before going back, so that each row is tapped from the settings list
    // again. A row that opens nothing leaves the settings screen itself on top, and the cast to
    // the expected class then gives nullptr.
    auto opens = [&](const QString& row) {
        harness.tapRow(row);
        ViewController* top = harness.top();
        harness.tapBack();
        return top;
    };
    // "Send Feedback" is left out because it opens no screen of the application; the
    // MailProgramTest cases cover it.
    EXPECT_NE(qobject_cast<OnlineViewController*>(opens(QStringLiteral("Velmo Online Settings"))), nullptr);
    EXPECT_NE(qobject_cast<DisplaySettingsViewController*>(opens(QStringLiteral("Display Settings"))), nullptr);
    EXPECT_NE(qobject_cast<PrivacySettingsViewController*>(opens(QStringLiteral("Privacy Settings"))), nullptr);
    EXPECT_NE(qobject_cast<AboutTableViewController*>(opens(QStringLiteral("About Velmo Remote"))), nullptr);
    EXPECT_NE(qobject_cast<DesktopSettingsViewController*>(opens(QStringLiteral("Desktop Settings"))), nullptr);
}

namespace {
// The desktop's registry of programs as xdg-mime reads it, in folders of the test's own: none of
// the machine's programs or desktop settings count. Each case starts with nothing registered.
class MailProgramTest : public SettingsScreensTest {
protected:
    // Every change goes through setVariable(), which notes the former value for TearDown(). The
    // folders must be valid before the first path is made from them.
    void SetUp() override {
        SettingsScreensTest::SetUp();
        ASSERT_TRUE(folders.isValid());
        // Without a desktop named, xdg-mime reads the XDG files themselves.
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
            setVariable(name, std::nullopt);
        // All four are set, not only the two of the user: when the _DIRS variables are unset, the
        // XDG rules fall back to /etc/xdg and the system's share folders, and the machine's own
        // programs would count again.
        setVariable("XDG_CONFIG_HOME", folder("config"));
        setVariable("XDG_CONFIG_DIRS", folder("etc-xdg"));
        setVariable("XDG_DATA_HOME", folder("data"));
        setVariable("XDG_DATA_DIRS", folder("usr-share"));
    }
    // Restores in reverse order, so a variable set twice ends with its first value: for "a"
    // changed to "b" and then "c", the list holds "a", "b", and going backwards puts back "b",
    // then "a".
    void TearDown() override {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
        SettingsScreensTest::TearDown();
    }
    // An empty optional removes the variable, which is not the same as setting it to an empty
    // text. The name is kept as a bare pointer until TearDown(), so it has to be a string literal
    // or something else that lives as long.
    void setVariable(const char* name, const std::optional<QByteArray>& value) {
        // Saved before the change below. Asking whether the variable is set keeps one that was set
        // but empty apart from one that was not there, which qgetenv() alone would not show as
        // plainly.
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Makes the folder as well as naming it, and returns the path in the file system's encoding,
    // as an environment variable needs it.
    QByteArray folder(const char* name) {
        const QString path = folders.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return QFile::encodeName(path);
    }
    // Creates the parent folders first, so it also works right after a case has emptied the whole
    // tree. A failed ASSERT leaves only this helper, not the test that called it.
    void write(const char* path, const QByteArray& text) {
        const QString file = folders.filePath(QString::fromLatin1(path));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // The user's default for mailto addresses, and a mail program installed for the user that says
    // nothing of mailto itself (its program is one that is surely there; nothing is started).
    void chooseDefault() {
        // This only names mail.desktop; the program exists for xdg-mime once installMailProgram()
        // has written a file of that name. A test can therefore have either one without the other.
        write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n");
    }
    // With an empty type the MimeType line is left out altogether, so the program is found only if
    // chooseDefault() names it. With "x-scheme-handler/mailto" the file gets the line
    // "MimeType=x-scheme-handler/mailto;".
    void installMailProgram(const QByteArray& mimeType = {}) {
        write("data/applications/mail.desktop",
              "[Desktop Entry]\nType=Application\nName=Mail\nExec=true %u\n" +
                  (mimeType.isEmpty() ? QByteArray() : "MimeType=" + mimeType + ";\n"));
    }
    // Taps "Send Feedback" and waits for the desktop's answer.
    bool sendFeedback(SettingsViewController* settings) {
        settings->selectRowAtIndexPath({0, 3});
        // The answer comes later, through the event loop, which qWaitFor() keeps running. The wait
        // is five seconds longer than the lookup's own limit, so a lookup that gives up is still
        // seen to end. True means only that the search is over, not that a program was found.
        return QTest::qWaitFor([settings] { return !settings->isLookingForMailProgram(); },
                               SchemeHandlerLookup::timeoutMs + 5000);
    }

    // xdg-mime splits its search paths at spaces, which the test program's own name has.
    QTemporaryDir folders{QDir::tempPath() + QStringLiteral("/velmo-xdg-XXXXXX")};
    // The former values in the order the variables were changed; an empty optional stands for a
    // variable that was not set.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
};
} // namespace

TEST_F(MailProgramTest, SendFeedbackHandsAMailToTheMailProgram) {
    chooseDefault();
    installMailProgram();
    auto* settings = harness.present(new SettingsViewController);
    ASSERT_TRUE(sendFeedback(settings));
    // Asserted, not just expected, because front() on an empty list is not allowed.
    ASSERT_EQ(recorded.openedUrls.size(), 1);
    const QUrl mail = recorded.openedUrls.front();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("feedback@velmo.online"));
    const QUrlQuery query(mail);
    // Decoded fully, so the comparison is with the plain text and does not depend on how the
    // spaces were escaped in the address.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Velmo Remote Feedback"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Please enter your feedback here."));
    EXPECT_TRUE(recorded.alerts.isEmpty());
    EXPECT_EQ(harness.navigation()->topViewController(), settings);
    EXPECT_FALSE(settings->indexPathForSelectedRow().has_value());

    // From here the opener reports failure: the program is still registered, so the lookup
    // succeeds and the alert can only come from the opener's answer.
    recorded.urlOpenerAccepts = false; // the program did not start
    ASSERT_TRUE(sendFeedback(settings));
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Email"));
}

TEST_F(MailProgramTest, WithoutARegisteredMailProgramTheAlertShowsAndNothingIsOpened) {
    // xdg-open would start and report success, finding no program only then.
    const struct {
        // Names the case in the output when one of its checks fails.
        const char* desktop;
        bool chosen;
        QByteArray installed; // "-" for none, else the program's MimeType ("" for none)
        bool mailSent;
    } cases[] = {
        {"a default with its program installed", true, "", true},
        {"a program that takes mailto addresses, none chosen", false, "x-scheme-handler/mailto", true},
        {"a default whose program is not installed", true, "-", false},
        {"a program for other addresses only", false, "x-scheme-handler/irc", false},
        {"nothing at all", false, "-", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        // Clears what the case before wrote; a mail.desktop left over from the first case would
        // make the third find a program. The path stays the same, so the variables set in SetUp()
        // remain right.
        QDir(folders.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folders.path()));
        if (c.chosen)
            chooseDefault();
        // "-" and "" differ: "-" writes no program at all, "" writes one without a MimeType line.
        // In the third case mimeapps.list therefore names a mail.desktop that does not exist.
        if (c.installed != "-")
            installMailProgram(c.installed);
        // The records grow over the whole test, so they are emptied for the counts below to belong
        // to this case alone.
        recorded.openedUrls.clear();
        recorded.alerts.clear();
        auto* settings = harness.present(new SettingsViewController);
        ASSERT_TRUE(sendFeedback(settings));
        // Exactly one of the two happens: a mail is handed over with no alert, or an alert shows
        // with nothing opened.
        EXPECT_EQ(recorded.openedUrls.size(), c.mailSent ? 1 : 0);
        ASSERT_EQ(recorded.alerts.size(), c.mailSent ? 0 : 1);
        if (!c.mailSent) {
            EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Email"));
            EXPECT_EQ(recorded.alerts.front().message,
                      QStringLiteral("No mail program is set up to send the feedback."));
        }
        harness.dismiss();
    }
}

TEST_F(MailProgramTest, ADesktopThatCannotBeAskedLeavesItToTheOpener) {
    // No xdg-mime to ask: the mail goes to the opener, whose own answer counts.
    QTemporaryDir emptyPath;
    ASSERT_TRUE(emptyPath.isValid());
    // An empty folder as the whole PATH leaves no xdg-mime to be found. Nothing is registered
    // either, yet the mail goes out: not being able to ask is treated differently from the answer
    // "no program", which gives the alert in the test above. TearDown() restores PATH.
    setVariable("PATH", QFile::encodeName(emptyPath.path()));
    auto* settings = harness.present(new SettingsViewController);
    ASSERT_TRUE(sendFeedback(settings));
    EXPECT_EQ(recorded.openedUrls.size(), 1);
    EXPECT_TRUE(recorded.alerts.isEmpty());
}

TEST_F(SettingsScreensTest, DisplaySwitchesStartFromTheirDefaults) {
    auto* display = harness.present(new DisplaySettingsViewController);
    EXPECT_EQ(display->title(), QStringLiteral("Display Settings"));
    EXPECT_EQ(ScreenHarness::tableText(display), ScreenHarness::block(R"(
        #
        default "Show Controls:" switch on
        default "Show Mobile Clients:" switch off
    )"));
    EXPECT_TRUE(switchOf(display, {0, 0})->isChecked()) << "unset counts as on";
    EXPECT_FALSE(switchOf(display, {0, 1})->isChecked()) << "unset counts as off";
    EXPECT_FALSE(display->cell(0, 0).highlightsWhenTouched());
    // Checked last, after the screen has been shown and its switches read, so a default written on
    // the way would be caught.
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::showControls)) << "showing writes nothing";
}

TEST_F(SettingsScreensTest, DisplaySwitchesStoreTheirStateAndMobileClientsAsksForARestart) {
    auto* display = harness.present(new DisplaySettingsViewController);
    // click() toggles, and the switch starts on, so the first click stores false. The other switch
    // starts off, so its first click stores true.
    switchOf(display, {0, 0})->click();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showControls), false);
    EXPECT_TRUE(recorded.alerts.isEmpty());

    switchOf(display, {0, 1})->click();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showMobileClients), true);
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts.front().title, QStringLiteral("Restart Velmo Remote"));
    EXPECT_EQ(recorded.alerts.front().message,
              QStringLiteral("Please restart Velmo Remote for these changes to take effect."));
    EXPECT_EQ(recorded.alerts.front().button, QStringLiteral("Ok"));

    switchOf(display, {0, 1})->click(); // switching it off again asks again
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showMobileClients), false);
    EXPECT_EQ(recorded.alerts.size(), 2);

    // Written through to storage at once: a relaunch reads the values.
    relaunchSettings();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showControls), false);
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showMobileClients), false);
}

TEST_F(SettingsScreensTest, PrivacySwitchFollowsReportLocation) {
    // The switch is off when nothing is stored, so storing true before the screen is made shows
    // that the switch takes its state from the store.
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::reportLocation);
    auto* privacy = harness.present(new PrivacySettingsViewController);
    EXPECT_EQ(privacy->cell(0, 0).text, QStringLiteral("Report Location:"));
    ASSERT_NE(switchOf(privacy, {0, 0}), nullptr);
    EXPECT_TRUE(switchOf(privacy, {0, 0})->isChecked());
    switchOf(privacy, {0, 0})->click();
    relaunchSettings();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::reportLocation), false);
}

TEST_F(SettingsScreensTest, ClearCameraCachesWithoutCamerasOnlyRemovesTheHighlight) {
    auto* privacy = harness.present(new PrivacySettingsViewController);
    const TableCell clear = privacy->cell(1, 0);
    EXPECT_EQ(clear.text, QStringLiteral("Clear Camera Caches"));
    EXPECT_EQ(clear.textAlignment, Qt::AlignHCenter);
    privacy->selectRowAtIndexPath({1, 0});
    // The row does not stay selected, though there was nothing to clear.
    EXPECT_FALSE(privacy->indexPathForSelectedRow().has_value());
    EXPECT_EQ(harness.navigation()->topViewController(), privacy);
}

TEST_F(SettingsScreensTest, ClearCameraCachesEmptiesEveryCameraOfTheStore) {
    auto camera = ModelFixtures::deviceOf<Camera>("<d t='Camera' i='cam-1' n='Porch'/>");
    auto lamp = ModelFixtures::deviceOf<Device>("<d t='Lamp' i='lamp-1' n='Desk'/>");
    // The lamp goes in first, so clearing has to get past a device that is not a camera to reach
    // the one that is.
    ApplicationModel::sharedModel()->addDevice(lamp);
    ApplicationModel::sharedModel()->addDevice(camera);
    // The bytes need not be a picture: the photo is stored as it comes, in a file named after its
    // id, here A17.jpg.
    camera->addPhoto({{QStringLiteral("id"), QStringLiteral("A17")},
                      {QStringLiteral("date"), QStringLiteral("2026-06-01 20:00:00 PDT")},
                      {QStringLiteral("data"), QByteArray("not really a jpeg")}});
    // Without this check the test could pass with no file ever written, since the later one only
    // asks that the file is absent.
    ASSERT_TRUE(QFile::exists(camera->photoPath() + QStringLiteral("/A17.jpg")));

    auto* privacy = harness.present(new PrivacySettingsViewController);
    privacy->selectRowAtIndexPath({1, 0});
    EXPECT_FALSE(QFile::exists(camera->photoPath() + QStringLiteral("/A17.jpg")));
    // The camera's own list has to be emptied along with the folder, or it would go on naming
    // files that are gone.
    EXPECT_TRUE(camera->storedPhotos().isEmpty());
}

namespace {
// The accessible row of a table named `name`, or null.
QAccessibleInterface* accessibleRow(TableViewController* screen, const QString& name) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(screen->tableView()->widget());
    for (int i = 0; table && i < table->childCount(); ++i) {
        QAccessibleInterface* row = table->child(i);
        // The role keeps out children that are not rows, such as headers, even if they bear the
        // same name. With several rows of one name the first is returned.
        if (row && row->role() == QAccessible::ListItem && row->text(QAccessible::Name) == name)
            return row;
    }
    return nullptr;
}
} // namespace

// The photo limit: a row named by its text with the size as its value, reached and opened with
// the keyboard; the chooser checks the current size, stores the one chosen and goes back.
TEST_F(SettingsScreensTest, CameraCacheSizeIsChosenOnAScreenOfItsOwn) {
    auto* privacy = harness.present(new PrivacySettingsViewController);
    EXPECT_EQ(ScreenHarness::tableText(privacy), ScreenHarness::block(R"(
        #
        default "Report Location:" switch off
        #
        default "Clear Camera Caches"
        value1 "Camera Cache Size" detail "256 MB" disclosure
    )"));
    QAccessibleInterface* row = accessibleRow(privacy, QStringLiteral("Camera Cache Size"));
    ASSERT_NE(row, nullptr);
    // The size is read out as the description, apart from the name, so the row keeps its name when
    // the size changes.
    EXPECT_EQ(row->text(QAccessible::Description), QStringLiteral("256 MB"));

    QWidget* content = privacy->tableView()->widget();
    content->setFocus();
    // One press for each row down to the wanted one: {0, 0}, {1, 0}, {1, 1}. The step from one
    // section to the next takes no press of its own.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(content, Qt::Key_Down);
    ASSERT_EQ(privacy->tableView()->currentRow(), (IndexPath{1, 1}));
    QTest::keyClick(content, Qt::Key_Return);
    // Null unless the screen now on top is the chooser, so this also checks that Return opened the
    // row.
    auto* chooser = harness.topAs<PhotoCacheLimitViewController>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title(), QStringLiteral("Camera Cache Size"));
    EXPECT_EQ(ScreenHarness::tableText(chooser), ScreenHarness::block(R"(
        #
        default "64 MB"
        default "128 MB"
        default "256 MB" checkmark
        default "512 MB"
        default "1 GB"
        default "2 GB"
    )"));

    ASSERT_TRUE(harness.tapRow(QStringLiteral("64 MB")));
    EXPECT_EQ(harness.top(), privacy);
    // The privacy screen was there before the choice was made, so its row has to show the new size
    // on return and not the 256 MB it started with.
    EXPECT_EQ(privacy->cell(1, 1).detail, QStringLiteral("64 MB"));
    relaunchSettings();
    EXPECT_EQ(PhotoCache::limitMegabytes(), 64);
}

TEST_F(SettingsScreensTest, CreditsAreSubtitleRowsThatDoNothing) {
    auto* about = harness.present(new AboutTableViewController);
    EXPECT_EQ(about->title(), QStringLiteral("Credits"));
    EXPECT_EQ(about->cell(0, 0).detail, QStringLiteral("Creator"));
    // The loop below runs over the table's own row count, so a table that left out credits would
    // pass unnoticed without this.
    ASSERT_EQ(about->numberOfRowsInSection(1), int(AboutTableViewController::credits().size()));
    bool creditsIcons = false;
    for (int row = 0; row < about->numberOfRowsInSection(1); ++row) {
        const TableCell cell = about->cell(1, row);
        EXPECT_EQ(cell.style, TableCell::Style::Subtitle);
        EXPECT_FALSE(cell.highlightsWhenTouched());
        // Stays true once one row has matched; which row names the icons does not matter.
        creditsIcons = creditsIcons || cell.detail.contains(QStringLiteral("Adwaita"));
    }
    EXPECT_TRUE(creditsIcons) << "the icon theme is credited";
    // Choosing a credit opens nothing: the credits screen is still on top afterwards.
    about->selectRowAtIndexPath({1, 0});
    EXPECT_EQ(harness.navigation()->topViewController(), about);
}
