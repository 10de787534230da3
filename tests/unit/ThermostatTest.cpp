/*
 * Builds Thermostat devices from small XML elements, feeds them dated events and reads back their
 * texts, set points, temperature range and intensity. The element supplies the first readings, and
 * events then change them according to their time. The tests keep two effects of a temperature
 * event apart: it can widen the range even when it is older than the current reading, but it
 * replaces the reading only when it is newer.
 */
#include <gtest/gtest.h>

#include "model/Thermostat.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

class ThermostatRecord : public TestEnvironment {
protected:
    std::shared_ptr<Thermostat>
    thermostat(const char* xml = "<d t='Thermostat' i='t' md='Auto' tp='72' cp='78' hp='65'/>") {
        return deviceOf<Thermostat>(xml);
    }
};

TEST_F(ThermostatRecord, ReadsItsElement) {
    const auto device = thermostat();
    EXPECT_EQ(device->description(), QString::fromUtf8("Current Temperature: 72°"));
    EXPECT_EQ(device->shortDescription(), QString::fromUtf8("Currently 72°"));
    EXPECT_EQ(device->mode(), "Auto");
    EXPECT_EQ(device->coolPoint().toInt(), 78);
    EXPECT_EQ(device->heatPoint().toInt(), 65);
    // The bounds start crossed, at 255 and 0, so the first plausible event sets both. The 72 from
    // the element does not touch them.
    EXPECT_EQ(device->minTemp(), 255);
    EXPECT_EQ(device->maxTemp(), 0);
    EXPECT_FALSE(device->fanActive());
    EXPECT_TRUE(device->editable());
    EXPECT_EQ(device->color(), QColor::fromRgbF(0.91, 0.173, 0.047));
    // With the crossed bounds the place in the range is (72 - 255) / (0 - 255), which equals 183 /
    // 255, about 0.72.
    EXPECT_NEAR(device->intensity(), (255 - 72) / 255.0, 1e-9);
    // Cuts off the keys listed before the thermostat's own, so the check covers just these and
    // their order.
    const QStringList keys = device->allKeys().mid(device->allKeys().indexOf("thermostat_mode"));
    EXPECT_EQ(keys, (QStringList{"thermostat_mode", "thermostat_temperature", "thermostat_cool_point",
                                 "thermostat_heat_point"}));
}

TEST_F(ThermostatRecord, MissingAttributesLeaveReadingsUnknown) {
    const auto device = thermostat("<d t='Thermostat' i='t' md=''/>");
    EXPECT_EQ(device->description(), "Current Temperature: Unknown");
    EXPECT_EQ(device->shortDescription(), "");
    EXPECT_EQ(device->mode(), "Unknown");
    EXPECT_FALSE(device->coolPoint().isValid());
    EXPECT_DOUBLE_EQ(device->intensity(), 0);
}

TEST_F(ThermostatRecord, RangeWidensOnlyForPlausibleReadings) {
    const auto device = thermostat();
    device->addEvent(event("device", "68", "09:00"));
    // Neither 5 nor 130 moves a bound, so 68 stays both the lowest and the highest value.
    device->addEvent(event("device", "5", "10:00"));
    device->addEvent(event("device", "130", "11:00"));
    EXPECT_EQ(device->minTemp(), 68);
    EXPECT_EQ(device->maxTemp(), 68);
    EXPECT_EQ(device->temperature().toDouble(), 130) << "the bounds do not limit the reading";
    EXPECT_DOUBLE_EQ(device->intensity(), 1) << "a range without width";
    // The event is older than the reading of 130 but still counts for the range, where 71.5 is
    // kept as the whole number 71.
    device->addEvent(event("device", "71.5", "08:00"));
    EXPECT_EQ(device->maxTemp(), 71) << "late events widen the range";
    EXPECT_EQ(device->temperature().toDouble(), 130) << "but do not overwrite a newer reading";
}

TEST_F(ThermostatRecord, OnlyNewerEventsChangeSettings) {
    const auto device = thermostat();
    device->addEvent(event("device_heat", "60", "10:00")); // first event: newer than nothing
    EXPECT_EQ(device->heatPoint().toDouble(), 60);
    device->addEvent(event("device_heat", "55", "09:00"));
    EXPECT_EQ(device->heatPoint().toDouble(), 60);
    // The older event leaves the newest record, the state, as it was.
    ASSERT_EQ(device->storedEvents().size(), 1);
    EXPECT_EQ(device->lastUpdate(), at("10:00"));
    device->addEvent(event("device_cool", "bad", "11:00"));
    EXPECT_EQ(device->coolPoint().toDouble(), 0) << "a value that is not a number is 0";
    device->addEvent(event("device_mode", "Cool", "12:00"));
    EXPECT_EQ(device->mode(), "Cool");
    device->addEvent(event("device_mode", "Heat", "12:00"));
    EXPECT_EQ(device->mode(), "Cool") << "not strictly later";
    device->addEvent(event("device", "71.5", "13:00"));
    EXPECT_EQ(device->description(), QString::fromUtf8("Current Temperature: 71.5°"));
}

TEST_F(ThermostatRecord, IntensityIsThePlaceInTheRangeWithAFloor) {
    const auto device = thermostat();
    // Bounds set by hand give a width of 40: a reading of 80 lies 20 / 40 = 0.5 of the way up,
    // while 62 gives 2 / 40 = 0.05 and is raised to the floor of 0.25.
    device->setMinTemp(60);
    device->setMaxTemp(100);
    device->addEvent(event("device", "80", "10:00"));
    EXPECT_DOUBLE_EQ(device->intensity(), 0.5);
    device->addEvent(event("device", "62", "11:00"));
    EXPECT_DOUBLE_EQ(device->intensity(), 0.25);
}
