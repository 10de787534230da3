/*
 * Phones are built from small XML elements and checked for colour, attributes, defaults,
 * positions, events and the beacon command. Attributes land in a keyed store that the getters
 * read, and addEvent later changes the same keys, so several tests look at both the getter and the
 * raw value. Observers and the command recorder are set up before the call they are meant to
 * witness.
 */
#include <gtest/gtest.h>

#include "model/MobileDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
// One status and the colour expected for it, with each channel between 0 and 1.
struct ColourCase {
    const char* xml;
    double red, green, blue;
};

// Matching is exact: "online" in lower case, an unlisted status and a missing one all give black.
const ColourCase colourCases[] = {
    {"<d t='Mobile Device' st='Online'/>", 0, 0.314, 0.961},
    {"<d t='Mobile Device' st='Private'/>", 0.91, 0.173, 0.047},
    {"<d t='Mobile Device'/>", 0, 0, 0},
    {"<d t='Mobile Device' st='online'/>", 0, 0, 0},
    {"<d t='Mobile Device' st='Away'/>", 0, 0, 0},
};

// Takes the parameter through WithParamInterface because TestEnvironment already supplies the test
// base class; TestWithParam would bring in a second one.
class MobileDeviceColour : public TestEnvironment, public ::testing::WithParamInterface<ColourCase> {};

using MobileDeviceTest = TestEnvironment;
} // namespace

TEST_P(MobileDeviceColour, FollowsTheStatus) {
    const ColourCase& c = GetParam();
    auto phone = deviceOf<MobileDevice>(c.xml);
    ASSERT_TRUE(phone);
    const QColor colour = phone->color();
    // The table holds three decimals and QColor stores channels as integers, so the comparison
    // allows a difference of 0.001.
    EXPECT_NEAR(colour.redF(), c.red, 1e-3);
    EXPECT_NEAR(colour.greenF(), c.green, 1e-3);
    EXPECT_NEAR(colour.blueF(), c.blue, 1e-3);
    EXPECT_EQ(colour.alphaF(), 1.0);
    EXPECT_EQ(phone->intensity(), 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, MobileDeviceColour, ::testing::ValuesIn(colourCases));

TEST_F(MobileDeviceTest, ReadsItsAttributesUndecoded) {
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device' i='P2' n='Kitchen' p='iOS' sv='Velmo Remote 1.0' "
                                        "st='Online' lc='5551234&amp;amp;' lat='37.3317' lon='-122.0303'/>");
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->type(), QStringLiteral("Mobile Device"));
    EXPECT_EQ(phone->version(), QStringLiteral("Velmo Remote 1.0"));
    EXPECT_EQ(phone->status(), QStringLiteral("Online"));
    // The XML parser turns "&amp;amp;" into "&amp;" and the device must leave it there. A second
    // decoding would give a bare "&".
    EXPECT_EQ(phone->lastCaller(), QStringLiteral("5551234&amp;"));
    EXPECT_DOUBLE_EQ(phone->latitude(), 37.3317);
    EXPECT_DOUBLE_EQ(phone->longitude(), -122.0303);
    EXPECT_EQ(phone->description(), QStringLiteral("iOS device"));
    EXPECT_EQ(phone->shortDescription(), QStringLiteral("Mobile Device 'Kitchen'"));
    const QStringList keys = phone->allKeys();
    // Only the keys from "version" onwards are compared, in order, so the ones before it may
    // change without breaking this test.
    EXPECT_EQ(keys.mid(keys.indexOf(QStringLiteral("version"))),
              (QStringList{QStringLiteral("version"), QStringLiteral("status"), QStringLiteral("last_caller"),
                           QStringLiteral("latitude"), QStringLiteral("longitude")}));
}

TEST_F(MobileDeviceTest, DefaultsWithoutAttributes) {
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device'/>");
    EXPECT_EQ(phone->version(), QStringLiteral("Unknown"));
    EXPECT_EQ(phone->status(), QStringLiteral("Unknown"));
    // The caller key is present even without its attribute, holding an empty text, whereas the
    // position keys are left out altogether.
    EXPECT_TRUE(phone->containsKey(QStringLiteral("last_caller")));
    EXPECT_EQ(phone->lastCaller(), QString());
    EXPECT_FALSE(phone->containsKey(QStringLiteral("latitude")));
    // An absent position reads as 0 and stays absent: the device still has no position.
    EXPECT_EQ(phone->latitude(), 0);
    EXPECT_EQ(phone->longitude(), 0);
    EXPECT_FALSE(phone->containsKey(QStringLiteral("latitude")));
    EXPECT_FALSE(phone->containsKey(QStringLiteral("longitude")));
}

TEST_F(MobileDeviceTest, PositionsAreNumbersWhateverTheTextHolds) {
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device' lat='51.5 N' lon='west'/>");
    EXPECT_DOUBLE_EQ(phone->latitude(), 51.5);
    // "west" has no leading number, so it reads as 0, the same as an absent longitude.
    EXPECT_EQ(phone->longitude(), 0);
    // A text written under the key later is read as its leading number; reading leaves it as it is.
    phone->setObjectForKey(QStringLiteral("12.25abc"), QStringLiteral("latitude"));
    EXPECT_DOUBLE_EQ(phone->latitude(), 12.25);
    EXPECT_EQ(phone->objectForKey(QStringLiteral("latitude")), QVariant(QStringLiteral("12.25abc")));
}

TEST_F(MobileDeviceTest, EventsMoveItChangeItsStatusAndAnnounceTheLocation) {
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device' st='Online' lat='1' lon='2'/>");
    std::vector<const void*> posted;
    NotificationCenter::defaultCenter().addObserver(
        this, NotificationNames::locationUpdated,
        [&](const NotificationCenter::Notification& n) { posted.push_back(n.object); });

    // A status event without coordinates: the status changes while the position stays at 1 and 2.
    EventRecord privacy = event("device", nullptr, "10:00");
    privacy.insert(QStringLiteral("status"), QStringLiteral("Private"));
    phone->addEvent(privacy);
    EXPECT_EQ(phone->status(), QStringLiteral("Private"));
    EXPECT_EQ(phone->latitude(), 1);
    EXPECT_EQ(phone->longitude(), 2);

    EventRecord moved = event("location", nullptr, "11:00");
    moved.insert(QStringLiteral("latitude"), QStringLiteral("37.5"));
    moved.insert(QStringLiteral("longitude"), QStringLiteral("-122.25"));
    moved.insert(QStringLiteral("caller"), QStringLiteral("5551234"));
    phone->addEvent(moved);
    EXPECT_EQ(phone->objectForKey(QStringLiteral("latitude")).toDouble(), 37.5);
    // The event carried the text "37.5", but the value is stored as a double. Text put in through
    // setObjectForKey, by contrast, stays text.
    EXPECT_EQ(phone->objectForKey(QStringLiteral("latitude")).userType(), QMetaType::Double);
    EXPECT_EQ(phone->longitude(), -122.25);
    EXPECT_EQ(phone->lastCaller(), QStringLiteral("5551234"));
    // The location event names no status, so the one set by the earlier event remains.
    EXPECT_EQ(phone->status(), QStringLiteral("Private"));

    // Both events announce the location, even the first, which moved nothing. The phone itself is
    // the object posted.
    EXPECT_EQ(posted, (std::vector<const void*>{phone.get(), phone.get()}));
    // The "device" event took effect but was not kept; only the "location" event enters the
    // history.
    ASSERT_EQ(phone->storedEvents().size(), 1);
    EXPECT_EQ(phone->storedEvents()[0].value(QStringLiteral("t")).toString(), QStringLiteral("location"));
    // The observer holds a reference to the local vector, so it must be removed before the test
    // returns. A later post would otherwise write to a dead object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MobileDeviceTest, BeaconIsACommandForThePhoneNeverMerged) {
    // Created before the first beacon so that both commands are captured.
    RecordingSiteCommands sent;
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device' i='P2'/>");
    phone->beacon();
    phone->beacon();
    const RecordingSiteCommands::Request beacon{RecordingSiteCommands::Kind::Device, QStringLiteral("P2"),
                                                QStringLiteral("velmo:beaconMobileDevice(\"P2\")"),
                                                SiteCommandSender::Merge::Never};
    // Two identical commands must both be sent. Were they merged, the second press would be lost.
    EXPECT_EQ(sent.requests(), (QList<RecordingSiteCommands::Request>{beacon, beacon}));
}
