// Dates exchanged with sites keep one form whatever the phone's language and calendar; dates shown
// to the user follow the phone's locale.
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "link/ReportProcessor.h"
#include "link/VelmoMessage.h"
#include "link/XMPPManager.h"
#include "model/Camera.h"
#include "model/Phone.h"
#include "model/ScriptCommand.h"
#include "platform/DateFormatter.h"
#include "platform/XmlDocument.h"
#include "support/FakeXmppClient.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
// 14 December 2026, 10:15:30 in the tests' zone (America/Los_Angeles, PST).
const QDateTime expected(QDate(2026, 12, 14), QTime(10, 15, 30));
} // namespace

// A Thai phone counts years in the Buddhist era, a Persian one in the Solar Hijri calendar with
// Persian digits.
class WireDates : public TestEnvironment, public ::testing::WithParamInterface<const char*> {
protected:
    // The base class runs first and the parameter's locale is set after it, so that the locale
    // under test is the one in force during the test.
    void SetUp() override {
        TestEnvironment::SetUp();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(GetParam()), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
    // ICU's default locale belongs to the whole process, so it is put back before anything else;
    // otherwise later tests would format with Thai or Persian dates.
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(TestEnvironment::locale), status);
        // The shared manager outlives a single test and still holds the fake client that the
        // history test installs.
        XMPPManager::resetSharedForTesting();
        TestEnvironment::TearDown();
    }
};

TEST_P(WireDates, ShownDatesFollowThePhonesCalendar) {
    // No locale is passed, so the formatter takes the one set in SetUp. If this year came out as
    // 2026, the other tests of this suite would prove nothing.
    const QString year = DateFormatter(QStringLiteral("yyyy")).format(expected);
    EXPECT_NE(year, QStringLiteral("2026")) << "the locale under test has its own calendar or digits";
}

TEST_P(WireDates, ReportedDatesAreReadInOneFormWhateverTheLocale) {
    // The same moment is read along four paths: event, trigger, call and photo. A year taken in
    // the phone's own calendar would miss the expected date by centuries.
    const XmlDocument event = XmlDocument::parse("<e t='device' dt='2026-12-14 10:15.30PST'/>");
    EXPECT_EQ(Device::eventDate(ReportProcessor::eventRecordForElement(event.root())), expected) << "event";

    const auto rule = trigger("<t i='t1' df='2026-12-14 10:15.30PST'/>");
    EXPECT_EQ(rule->objectForKey(QStringLiteral("trigger_fired")).toDateTime(), expected) << "trigger";

    const auto line = deviceOf<Phone>("<d t='Phone' i='line' dt='2026-12-14 10:15.30PST'/>");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->date(), expected) << "call";

    const auto camera = deviceOf<Camera>("<d t='Camera' i='cam-1' n='Porch'/>");
    ASSERT_TRUE(camera);
    PhotoRecord photo;
    photo.insert(QStringLiteral("id"), QStringLiteral("A1"));
    // Photos write the time differently from the other records: a colon before the seconds and a
    // space before the zone.
    photo.insert(QStringLiteral("date"), QStringLiteral("2026-12-14 10:15:30 PST"));
    photo.insert(QStringLiteral("data"), jpeg(4, 4));
    camera->addPhoto(photo);
    ASSERT_EQ(camera->photos().size(), 1);
    EXPECT_EQ(camera->photos().at(0).value(QStringLiteral("date")).toDateTime(), expected) << "photo";
}

TEST_P(WireDates, HistoryRequestsNameTheGregorianDay) {
    auto client = std::make_unique<FakeXmppClient>();
    client->jid = QStringLiteral("alice@velmo.online/phone");
    XMPPManager* manager = XMPPManager::sharedManager();
    manager->installClient(std::move(client));
    // Ties the lamp to one site, so its requests have a known target and are not sent to the whole
    // roster.
    manager->siteJidMap().insert(QStringLiteral("lamp"), QStringLiteral("home@velmo.online/site"));
    manager->fetchEventsForDevice(device("<d t='Lamp' i='lamp'/>"));

    ASSERT_FALSE(manager->pendingIqs().empty());
    // Qt's ISO form uses the Gregorian calendar and plain digits whatever ICU's default locale is,
    // which makes it a fair yardstick.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The front of the queue is the request for today, because history is asked for newest day
    // first.
    EXPECT_EQ(VelmoMessage::script(manager->pendingIqs().front()),
              ScriptCommand::sendEventsForDeviceToJidForDateString(QStringLiteral("lamp"),
                                                                   QStringLiteral("alice@velmo.online/phone"), today));
}

INSTANTIATE_TEST_SUITE_P(Locales, WireDates, ::testing::Values("th_TH", "fa_IR"),
                         [](const auto& info) { return std::string(info.param); });
