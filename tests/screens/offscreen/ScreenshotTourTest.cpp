// The screenshot tour offline: the demo homes read as their sites report them, every step that
// the offscreen platform can draw saved, and no screen asking for artwork the application lacks.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"
#include "tour/DemoHome.h"
#include "tour/ScreenshotTour.h"

namespace {
class ScreenshotTourTest : public ScreenTest {};
} // namespace

TEST_F(ScreenshotTourTest, DemoHomeIsReadAsItsSitesReportIt) {
    ASSERT_TRUE(DemoHome::load());
    ApplicationModel* model = ApplicationModel::sharedModel();
    QStringList sites;
    for (const auto& site : model->connectedSites())
        sites << site->name();
    EXPECT_EQ(sites, (QStringList{QStringLiteral("Cabin"), QStringLiteral("Home")}));
    EXPECT_EQ(model->devicesForSite(QStringLiteral("Home")).size(), 23);
    EXPECT_FALSE(model->allSnapshots().isEmpty());
    EXPECT_FALSE(model->allTriggers().isEmpty());
    EXPECT_TRUE(XMPPManager::sharedManager()->connected());
    // Each device's ten days of history, as the sites answer the phone's requests.
    for (const char* identifier : {"home-lamp-floor", "home-thermostat", "cabin-lamp-deck"}) {
        const auto device = model->deviceForIdentifier(QString::fromLatin1(identifier));
        ASSERT_TRUE(device) << identifier;
        const auto& readings = device->readings();
        ASSERT_FALSE(readings.empty()) << identifier;
        EXPECT_GE(QDateTime::fromMSecsSinceEpoch(readings.front().time).daysTo(QDateTime::currentDateTime()), 9)
            << identifier;
    }
}

TEST_F(ScreenshotTourTest, OffscreenTourSavesEveryStepItCanDrawWithNoArtworkMissing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LogRecorder log("velmo.ui");
    const QStringList written = ScreenshotTour::run(folder.path());

    QStringList expected;
    int skipped = 0;
    for (const auto& step : ScreenshotTour::steps()) {
        if (step.needsOpenGL)
            ++skipped;
        else
            expected << QDir(folder.path()).filePath(step.file + QStringLiteral(".png"));
    }
    EXPECT_GT(skipped, 0) << "the web screen is left to a display with OpenGL";
    EXPECT_EQ(written, expected);
    for (const QString& file : written) {
        const QImage picture(file);
        EXPECT_FALSE(picture.isNull()) << file.toStdString();
        EXPECT_GE(picture.width(), 320) << file.toStdString();
    }

    QStringList missingArtwork;
    for (const QString& warning : log.warnings()) {
        if (warning.contains(QStringLiteral("no artwork")))
            missingArtwork << warning;
    }
    EXPECT_TRUE(missingArtwork.isEmpty()) << missingArtwork.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenshotTourTest, OfflineTourAsksNoKeychain) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // As on a server or a CI runner: no session bus, no display to start one for, no keyring.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    QStringList written;
    QStringList keychainWarnings;
    {
        LogRecorder log("velmo.platform.credentials");
        written = ScreenshotTour::run(folder.path());
        keychainWarnings = log.warnings();
    }
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (!display.isNull())
        qputenv("DISPLAY", display);
    EXPECT_TRUE(written.contains(QDir(folder.path()).filePath(QStringLiteral("03-account.png"))));
    EXPECT_TRUE(written.contains(QDir(folder.path()).filePath(QStringLiteral("70-account-reconnect.png"))));
    // A failed keychain read is logged here and shown as "Password Not Available" over the screen.
    EXPECT_TRUE(keychainWarnings.isEmpty()) << keychainWarnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenshotTourTest, PhoneLineStepsWaitForItsCallsAsForHistory) {
    // The demo's phone line as a signed-in phone first knows it: its calls not yet sent.
    const auto line = ModelFixtures::device(
        R"(<d t="Telephone / Modem" i="home-phone" n="Home Line" p="Modem" m="Zoom 3095" l="Office"/>)");
    ApplicationModel::sharedModel()->addDevice(line);
    ASSERT_EQ(line->identifier(), DemoHome::phoneLine);
    const QStringList lineSteps = {QStringLiteral("50-phone-line"), QStringLiteral("51-caller-not-found"),
                                   QStringLiteral("52-new-contact"), QStringLiteral("53-contact-card")};
    QList<ScreenshotTour::Step> found;
    for (const auto& step : ScreenshotTour::steps()) {
        if (lineSteps.contains(step.file))
            found << step;
    }
    ASSERT_EQ(found.size(), lineSteps.size());
    // Before the site sent the calls, each step names them as what it waits for.
    for (const auto& step : found) {
        ASSERT_TRUE(step.waitFor) << step.file.toStdString();
        EXPECT_EQ(step.waitFor(), QStringLiteral("the calls of Home Line")) << step.file.toStdString();
    }
    // A call that comes in now is not yet the line's calls: the tour waits for those of its past
    // days, which the site sends when asked.
    const auto call = [&](const char* name, const char* number, const QDateTime& date) {
        line->addEvent({{QStringLiteral("s"), DemoHome::phoneLine},
                        {QStringLiteral("t"), QStringLiteral("call")},
                        {QStringLiteral("nm"), QString::fromUtf8(name)},
                        {QStringLiteral("nb"), QString::fromLatin1(number)},
                        {QStringLiteral("date"), date}});
    };
    call("Front Desk", "5551234567", QDateTime::currentDateTime());
    for (const auto& step : found)
        EXPECT_EQ(step.waitFor(), QStringLiteral("the calls of Home Line")) << step.file.toStdString();
    call("Grandma", "2125550187", QDateTime::currentDateTime().addSecs(-29 * 3600));
    for (const auto& step : found)
        EXPECT_EQ(step.waitFor(), QString()) << step.file.toStdString();
}
