/*
 * Covers the phone line device: building it from its XML element, describing the last call, and
 * listing calls from its events. Attributes become keys of the device, and a missing or unreadable
 * one leaves no key behind. The descriptions are composed from those keys, with the number passed
 * through the phone formatting. Calls are a reordered view of the stored events, and asking for
 * them when there are none sends a request for the line's history.
 */
#include <gtest/gtest.h>

#include "model/ApplicationModel.h"
#include "model/Phone.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

using PhoneTest = TestEnvironment;

TEST_F(PhoneTest, BothTypeNamesMakeAPhoneLine) {
    for (const char* xml : {"<d t='Phone'/>", "<d t='Telephone / Modem'/>"}) {
        auto phone = deviceOf<Phone>(xml);
        ASSERT_TRUE(phone) << xml;
        // Whichever name the element uses, the device reports the long one.
        EXPECT_EQ(phone->type(), QStringLiteral("Telephone / Modem"));
        EXPECT_EQ(phone->color(), Device::grey());
        EXPECT_EQ(phone->intensity(), 1);
        EXPECT_FALSE(phone->editable());
    }
}

TEST_F(PhoneTest, ReadsTheLastCallFromTheElement) {
    auto phone = deviceOf<Phone>("<d t='Phone' i='line' nm='Front Desk' nb='5551234567' dt='2010-06-01 20:15.30PDT'/>");
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->callerName(), QStringLiteral("Front Desk"));
    EXPECT_EQ(phone->number(), QStringLiteral("5551234567"));
    // The dot in the attribute separates minutes from seconds, and PDT is seven hours behind UTC:
    // 20:15:30 on 1 June is 03:15:30 on 2 June.
    EXPECT_EQ(phone->date(), QDateTime(QDate(2010, 6, 2), QTime(3, 15, 30), Qt::UTC));
    // After the base keys, in this order.
    const QStringList keys = phone->allKeys();
    // Stops the test here if there are fewer than three keys, as mid would otherwise get a
    // negative start.
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys.mid(keys.size() - 3),
              (QStringList{QStringLiteral("caller_name"), QStringLiteral("number"), QStringLiteral("date")}));
    EXPECT_EQ(phone->description(), QStringLiteral("Front Desk, (555) 123-4567"));
    EXPECT_EQ(phone->shortDescription(), phone->description());
}

TEST_F(PhoneTest, MissingOrUnreadableAttributesLeaveTheirKeysAbsent) {
    auto phone = deviceOf<Phone>("<d t='Phone' dt='yesterday'/>");
    EXPECT_FALSE(phone->containsKey(QStringLiteral("caller_name")));
    EXPECT_FALSE(phone->containsKey(QStringLiteral("number")));
    EXPECT_FALSE(phone->containsKey(QStringLiteral("date")));
    EXPECT_EQ(phone->description(), QStringLiteral("No Phone Calls"));
    // Names are not entity-decoded.
    auto other = deviceOf<Phone>("<d t='Phone' nm='A &amp;amp; B' nb='+44 20 7123 4567'/>");
    // The XML parser has already turned &amp;amp; into &amp; and a second decoding would leave a
    // bare ampersand. The foreign number loses its spaces but gains no grouping.
    EXPECT_EQ(other->description(), QStringLiteral("A &amp; B, +442071234567"));
}

TEST_F(PhoneTest, CallsAreTheEventsNewestFirst) {
    // Fixes the history's clock at 23:00, later in the day than the events, so the result doesn't
    // hang on when the test runs.
    ApplicationModel::sharedModel()->historyDays().setClockForTesting([] { return at("23:00"); });
    auto phone = deviceOf<Phone>("<d t='Phone' i='line'/>");
    phone->addEvent(event("device", "first", "09:00"));
    phone->addEvent(event("device", "last", "11:00"));
    // Added last but dated between the other two, so simply reversing the order of arrival would
    // give middle, last, first and fail.
    phone->addEvent(event("device", "middle", "10:00"));
    const EventList calls = phone->calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.at(0).value(QStringLiteral("v")).toString(), QStringLiteral("last"));
    EXPECT_EQ(calls.at(1).value(QStringLiteral("v")).toString(), QStringLiteral("middle"));
    EXPECT_EQ(calls.at(2).value(QStringLiteral("v")).toString(), QStringLiteral("first"));
    // The device's own list stays oldest first.
    EXPECT_EQ(phone->storedEvents().first().value(QStringLiteral("v")).toString(), QStringLiteral("first"));
}

TEST_F(PhoneTest, NoCallsYetAsksForTheLinesHistory) {
    // Set up before the phone, so that it is in place for any request the phone sends.
    RecordingSiteCommands sent;
    auto phone = deviceOf<Phone>("<d t='Phone' i='line'/>");
    EXPECT_TRUE(phone->calls().isEmpty());
    const RecordingSiteCommands::Request history{RecordingSiteCommands::Kind::History, QStringLiteral("line"),
                                                 QString()};
    // Exactly one request, carrying the identifier from the element's i attribute.
    EXPECT_EQ(sent.requests(), QList<RecordingSiteCommands::Request>{history});
}
