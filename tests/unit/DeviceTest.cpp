/*
 * Checks what device kinds have in common: how an element's t attribute selects the class, how the
 * other attributes fill the device's record, and how events, status image and favourite mark
 * behave. A table drives the choice of kind; the other tests build small elements through
 * ModelFixtures and read the device back. The tests that count readings first fix the history
 * clock of the shared ApplicationModel, since readings are kept or dropped by their age against
 * it. Locations and favourites outlive a single device object, so those tests build a second one
 * to see the shared state.
 */
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Controller.h"
#include "model/Lamp.h"
#include "model/Location.h"
#include "model/Thermostat.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
struct KindCase {
    const char* t; // null: no "t" attribute
    // What type() returns, which need not equal t: "Power Meter Sensor" reports "Power Meter",
    // while "Power Meter" given as t selects no kind.
    const char* type;
    bool editable;
};

// Every "t" value of the factory table built so far, and values that must not match.
const KindCase kindCases[] = {
    {"Appliance", "Appliance", true},
    {"Lamp", "Lamp", true},
    {"Thermostat", "Thermostat", true},
    {"Controller", "Controller", false},
    {"Motion Sensor", "Motion Sensor", false},
    {"House", "House", false},
    {"Chime", "Chime", false},
    {"Aperture Sensor", "Aperture Sensor", false},
    {"Power Sensor", "Power Sensor", false},
    {"Lock", "Lock", false},
    {"Power Meter Sensor", "Power Meter", false},
    {"lamp", "Unknown Type", false},
    {"Lamp ", "Unknown Type", false},
    {"Power Meter", "Unknown Type", false},
    {"", "Unknown Type", false},
    {nullptr, "Unknown Type", false},
};

class FactoryTable : public TestEnvironment, public ::testing::WithParamInterface<KindCase> {};
} // namespace

// The match is exact: "lamp" in lower case and "Lamp " with a trailing space fall through to the
// generic device, just as a missing t does.
TEST_P(FactoryTable, ChoosesTheKindByItsTValue) {
    const KindCase& row = GetParam();
    // A null t leaves the attribute out and an empty one writes t="", so the two rows test
    // different elements with the same outcome.
    const QByteArray xml = row.t ? QByteArray("<d i=\"x\" t=\"") + row.t + "\"/>" : QByteArray("<d i=\"x\"/>");
    const auto device = ModelFixtures::device(xml.constData());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->type(), QString::fromUtf8(row.type));
    EXPECT_EQ(device->editable(), row.editable);
    EXPECT_FALSE(device->containsKey(QStringLiteral("t"))) << "the kind selector is not stored";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FactoryTable, ::testing::ValuesIn(kindCases));

class DeviceRecord : public TestEnvironment {};

TEST_F(DeviceRecord, GenericDeviceIsGreyAtFullIntensity) {
    const auto device = ModelFixtures::device("<d t=\"lamp\" i=\"x\"/>");
    EXPECT_FALSE(std::dynamic_pointer_cast<Lamp>(device));
    EXPECT_EQ(device->color(), QColor::fromRgbF(0.5, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(device->intensity(), 1);
}

// The element gives its attributes in another order than the keys come out, so the key order is
// the device's own and does not depend on the XML.
TEST_F(DeviceRecord, SetsTheCommonKeysInTheirOrder) {
    const auto full = device("<d p=\"X10\" m=\"LM465\" l=\"Hall\" i=\"lamp-1\" a=\"A1\" n=\"Hall Lamp\" t=\"Chime\"/>");
    EXPECT_EQ(full->allKeys(), (QStringList{"device_identifier", "device_platform", "device_name", "device_address",
                                            "device_location", "device_model"}));
    EXPECT_EQ(full->identifier(), "lamp-1");
    EXPECT_EQ(full->platform(), "X10");
    EXPECT_EQ(full->name(), "Hall Lamp");
    EXPECT_EQ(full->address(), "A1");
    EXPECT_EQ(full->model(), "LM465");
    ASSERT_TRUE(full->location());
    EXPECT_EQ(full->location()->name(), "Hall");
    EXPECT_EQ(full->valueAtIndex(0).toString(), "lamp-1");

    // Identifier, platform and name get a key even when the attribute is absent. Address, location
    // and model do not; model() answers "Unknown Model" without a stored key.
    const auto bare = device("<d/>");
    EXPECT_EQ(bare->allKeys(), (QStringList{"device_identifier", "device_platform", "device_name"}));
    EXPECT_EQ(bare->name(), "Unknown Device");
    EXPECT_EQ(bare->platform(), "Unknown Platform");
    EXPECT_TRUE(bare->address().isNull());
    EXPECT_FALSE(bare->location());
    EXPECT_EQ(bare->model(), "Unknown Model");
    EXPECT_FALSE(bare->unidirectional());
}

TEST_F(DeviceRecord, GeneratesADistinctUpperCaseUuidWithoutAnIdentifier) {
    // The anchors and upper-case digits rule out the plain output of QUuid::toString(), which is
    // in lower case and wrapped in braces.
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const auto first = device("<d n=\"One\"/>");
    const auto second = device("<d n=\"Two\"/>");
    EXPECT_TRUE(uuid.match(first->identifier()).hasMatch()) << first->identifier().toStdString();
    EXPECT_TRUE(uuid.match(second->identifier()).hasMatch());
    EXPECT_NE(first->identifier(), second->identifier());
}

// An empty name is kept, so "Unknown Device" stands in for a missing attribute only, while an
// empty model reads as unknown. The generic description is the model text and follows it.
TEST_F(DeviceRecord, PresentButEmptyAttributesCount) {
    const auto device = ModelFixtures::device("<d n=\"\" m=\"\" i=\"x\"/>");
    EXPECT_EQ(device->name(), "");
    EXPECT_EQ(device->model(), "Unknown Model");
    EXPECT_EQ(device->description(), "Unknown Model");
    EXPECT_EQ(ModelFixtures::device("<d m=\"XM10\"/>")->description(), "XM10");
}

TEST_F(DeviceRecord, DecodesEntitiesExceptInTheIdentifier) {
    // As the parser delivers them: "Lamp &amp; shade", "Caf&eacute;", "&#x41;".
    const auto device = ModelFixtures::device("<d i=\"a&amp;amp;b\" n=\"Lamp &amp;amp; shade\" l=\"Caf&amp;eacute;\" "
                                              "a=\"&amp;#x41;\" p=\"X&amp;#49;0\" m=\"M&amp;lt;1\"/>");
    // The element escapes each entity twice. The XML parser removes one level and the device the
    // other, but the identifier skips that second step and keeps the text as parsed.
    EXPECT_EQ(device->identifier(), "a&amp;b");
    EXPECT_EQ(device->name(), "Lamp & shade");
    EXPECT_EQ(device->location()->name(), QString::fromUtf8("Café"));
    EXPECT_EQ(device->address(), "A");
    EXPECT_EQ(device->platform(), "X10");
    EXPECT_EQ(device->model(), "M<1");
}

TEST_F(DeviceRecord, DevicesNamingOneLocationShareIt) {
    const auto first = device("<d i=\"1\" l=\"Hall\"/>");
    const auto second = device("<d i=\"2\" l=\"Hall\"/>");
    // Compares pointers, not names: both devices hold one Location object, and the shared model
    // returns that same object below.
    EXPECT_EQ(first->location(), second->location());
    EXPECT_EQ(ApplicationModel::sharedModel()->locationForNameCreate(QStringLiteral("Hall"), false), first->location());
}

namespace {
// The values of the device's readings, oldest first.
QList<float> readingValues(const Device& device) {
    QList<float> values;
    for (const Device::Reading& reading : device.readings())
        values.append(reading.value);
    return values;
}
} // namespace

TEST_F(DeviceRecord, KeepsReadingsInDateOrderAndTheNewestRecord) {
    // Fixed late on the events' own day, so that their age does not depend on the date the test is
    // run.
    ApplicationModel::sharedModel()->historyDays().setClockForTesting([] { return at("23:00"); });
    const auto device = ModelFixtures::device("<d i=\"x\"/>");
    int refreshes = 0;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::viewRefresh,
                                                    [&](const auto&) { ++refreshes; });
    device->addEvent(event("device", "1", "10:00"));
    // Older than the event before it: it goes in front of 1 among the readings and does not become
    // the newest record.
    device->addEvent(event("device", "2", "09:00"));
    device->addEvent(event("device", "3", "11:00"));
    // Draws no reading, and at 10:30 it is older than the newest record, so all it leaves behind
    // is the fourth refresh counted below.
    device->addEvent(event("battery", "80", "10:30"));
    NotificationCenter::defaultCenter().removeObserver(this);

    EXPECT_EQ(readingValues(*device), (QList<float>{2, 1, 3}));
    EXPECT_EQ(device->readings().front().time, at("09:00").toMSecsSinceEpoch());
    EXPECT_EQ(device->readings().back().time, at("11:00").toMSecsSinceEpoch());
    // Of the records, the newest alone: the latest state.
    ASSERT_EQ(device->storedEvents().size(), 1);
    EXPECT_EQ(device->storedEvents()[0].value(QStringLiteral("v")).toString(), QStringLiteral("3"));
    EXPECT_EQ(device->lastUpdate(), at("11:00"));
    EXPECT_EQ(refreshes, 4);
}

// Of two events with the same date, the later arrival is placed behind and counts as the newer. So
// 3 follows 1 in the readings and is the record kept.
TEST_F(DeviceRecord, EqualAndMissingDatesKeepTheOrderTheyCameIn) {
    ApplicationModel::sharedModel()->historyDays().setClockForTesting([] { return at("23:00"); });
    const auto device = ModelFixtures::device("<d i=\"x\"/>");
    device->addEvent(event("device", "1", "10:00"));
    device->addEvent(event("device", "2", nullptr));
    device->addEvent(event("device", "3", "10:00"));
    // A date field holding text that is no date is treated like a missing one.
    EventRecord textDate = event("device", "4", nullptr);
    textDate.insert(QStringLiteral("date"), QStringLiteral("not a date"));
    device->addEvent(textDate);
    // Undated events count as the earliest: they are never the newest and draw nothing.
    EXPECT_EQ(readingValues(*device), (QList<float>{1, 3}));
    ASSERT_EQ(device->storedEvents().size(), 1);
    EXPECT_EQ(device->storedEvents()[0].value(QStringLiteral("v")).toString(), QStringLiteral("3"));
    EXPECT_EQ(device->lastUpdate(), at("10:00"));

    // With no dated event to win, the undated ones tie and the last to arrive is kept, here 6.
    const auto undated = ModelFixtures::device("<d i=\"y\"/>");
    undated->addEvent(event("device", "5", nullptr));
    undated->addEvent(event("device", "6", nullptr));
    ASSERT_EQ(undated->storedEvents().size(), 1);
    EXPECT_EQ(undated->storedEvents()[0].value(QStringLiteral("v")).toString(), QStringLiteral("6"));
    EXPECT_TRUE(undated->readings().empty());
}

TEST_F(DeviceRecord, DescendingHistoryEndsAscending) {
    ApplicationModel::sharedModel()->historyDays().setClockForTesting([] { return at("23:00"); });
    const auto device = ModelFixtures::device("<d i=\"x\"/>");
    // Runs from 10:59 back to 10:00, so each event belongs in front of the readings already held.
    for (int minute = 59; minute >= 0; --minute) {
        EventRecord record = event("device", "1", nullptr);
        record.insert(QStringLiteral("date"), at("10:00").addSecs(minute * 60));
        device->addEvent(record);
    }
    ASSERT_EQ(device->readings().size(), 60u);
    // The comparison is strict, so together with the count of 60 it also shows that no minute was
    // stored twice.
    for (std::size_t i = 1; i < device->readings().size(); ++i)
        ASSERT_LT(device->readings()[i - 1].time, device->readings()[i].time);
    // The first event added stays the newest through the 59 older ones. A device without events
    // has an invalid date.
    EXPECT_EQ(device->lastUpdate(), at("10:59"));
    EXPECT_FALSE(ModelFixtures::device("<d/>")->lastUpdate().isValid());
}

// The disc is centred at (32, 32). Pixel (2, 2) is about 42 away and so outside it; pixel (32, 10)
// is 22 away, within the ring.
TEST_F(DeviceRecord, StatusImageIsADiscOnATransparentCanvas) {
    const auto off = deviceOf<Appliance>("<d t=\"Appliance\" i=\"a\" lv=\"0\"/>");
    const QImage image = off->statusImage();
    EXPECT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);       // outside the ring
    // qRgb gives an alpha of 255, so these comparisons also require the pixels to be opaque.
    EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 0)); // black centre when off
    EXPECT_EQ(image.pixel(32, 10), qRgb(0, 0, 0)); // the ring (radius 16 to 24)

    const auto on = deviceOf<Appliance>("<d t=\"Appliance\" i=\"b\" lv=\"1\"/>");
    // QColor built from a QRgb ignores the alpha, so only the colour components are compared.
    const QColor centre = QColor(on->statusImage().pixel(32, 32));
    EXPECT_NEAR(centre.redF(), 0, 0.01);
    EXPECT_NEAR(centre.greenF(), 0.314, 0.01);
    EXPECT_NEAR(centre.blueF(), 0.961, 0.01);

    // 128 / 255 is about 0.502, so red falls from 1 to 0.502 and green from 0.678 to 0.340. The
    // tolerance leaves room for rounding to 8-bit channels.
    const auto dim = deviceOf<Lamp>("<d t=\"Lamp\" i=\"c\" lv=\"128\"/>");
    const QColor half = QColor(dim->statusImage().pixel(32, 32));
    EXPECT_NEAR(half.redF(), 128 / 255.0, 0.02); // the colour over black at 50 % opacity
    EXPECT_NEAR(half.greenF(), 0.678 * 128 / 255.0, 0.02);
}

// The mark belongs to the identifier, not to the object: a new device built with "fav-1" after the
// settings are relaunched still has it. Setting it also posts a notification with the device as
// its object.
TEST_F(DeviceRecord, FavouriteMarkLivesInTheFavouritesStore) {
    const auto device = ModelFixtures::device("<d i=\"fav-1\"/>");
    const void* posted = nullptr;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::favoritesChanged,
                                                    [&](const auto& note) { posted = note.object; });
    EXPECT_FALSE(device->favorite());
    device->setFavorite(true);
    // The observer writes to a local variable, so it has to be removed before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(device->favorite());
    EXPECT_EQ(posted, device.get());

    relaunchSettings();
    EXPECT_TRUE(ModelFixtures::device("<d i=\"fav-1\"/>")->favorite());
}
