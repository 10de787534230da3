/*
 * Checks how device kinds turn their state into texts, colour and intensity, first from the
 * element's lv alone and then as events arrive. The table test builds a device from XML and reads
 * it back; the SwitchEvents tests pass events to addEvent and look at the resulting level. The
 * kinds differ in which event sets that level: an appliance goes by the newest event and needs it
 * to be a device event, a controller takes the newest of whatever type, and the sensors take
 * device events as they arrive. The power meter also tracks the range of its readings, from which
 * its intensity is computed.
 */
#include <gtest/gtest.h>

#include "model/ApertureSensor.h"
#include "model/Appliance.h"
#include "model/Chime.h"
#include "model/Controller.h"
#include "model/House.h"
#include "model/Lamp.h"
#include "model/Lock.h"
#include "model/MotionSensor.h"
#include "model/PowerMeterSensor.h"
#include "model/PowerSensor.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
struct TextCase {
    const char* xml;
    const char* description;
    const char* shortDescription;
    // Where the state lies between 0 and 1. A lamp gives lv / 255, so 128 is about 0.502. The
    // power meter has had no event yet and still holds its inverted starting range, so 1500 gives
    // -9998499 / -19999998, about 0.4999.
    double intensity;
    // Components of color(), 0 to 1. They stay the same for a kind whatever its state; the dimming
    // is in intensity().
    double red, green, blue;
};

// Each kind with its state absent, off and on, as the element gives it.
const TextCase textCases[] = {
    {"<d t='Appliance' n='Fan'/>", "State: Unknown", "State: Unknown", 0, 0, 0.314, 0.961},
    {"<d t='Appliance' lv='0'/>", "State: Off", "State: Off", 0, 0, 0.314, 0.961},
    {"<d t='Appliance' lv='255'/>", "State: On", "State: On", 1, 0, 0.314, 0.961},
    {"<d t='Lamp'/>", "Current Level: Unknown", "Level: Unknown", 0, 1, 0.678, 0},
    {"<d t='Lamp' lv='128'/>", "Current Level: 50%", "Level: 50%", 128 / 255.0, 1, 0.678, 0},
    {"<d t='Lamp' lv='255'/>", "Current Level: 100%", "Level: 100%", 1, 1, 0.678, 0},
    {"<d t='Controller'/>", "Network Status: Unknown", "Unknown Network Status", 0, 0.725, 0.961, 0.094},
    {"<d t='Controller' lv='191.25'/>", "Network Status: 75%", "Network: 75%", 0.75, 0.725, 0.961, 0.094},
    {"<d t='Motion Sensor'/>", "Unknown", "Unknown", 0, 0.725, 0.961, 0.094},
    {"<d t='Motion Sensor' lv='0'/>", "No Motion Observed", "No Motion", 0, 0.725, 0.961, 0.094},
    {"<d t='Motion Sensor' lv='3'/>", "Currently Observing Motion", "Motion Detected", 1, 0.725, 0.961, 0.094},
    {"<d t='Aperture Sensor'/>", "Unknown", "Unknown", 0, 0.725, 0.961, 0.094},
    {"<d t='Aperture Sensor' lv='0'/>", "Aperture Closed", "Aperture Closed", 0, 0.725, 0.961, 0.094},
    {"<d t='Aperture Sensor' lv='1'/>", "Aperture Open", "Aperture Open", 1, 0.725, 0.961, 0.094},
    {"<d t='Power Sensor'/>", "Unknown", "Unknown", 0, 0, 0.314, 0.961},
    {"<d t='Power Sensor' lv='0'/>", "Inactive", "Inactive", 0, 0, 0.314, 0.961},
    {"<d t='Power Sensor' lv='1'/>", "Active", "Active", 1, 0, 0.314, 0.961},
    {"<d t='Lock'/>", "Unknown", "Unknown", 0, 0.5, 0.5, 0.5},
    {"<d t='Lock' lv='0'/>", "Unlocked", "Unlocked", 0, 0.5, 0.5, 0.5},
    {"<d t='Lock' lv='1'/>", "Locked", "Locked", 1, 0.5, 0.5, 0.5},
    {"<d t='Power Meter Sensor'/>", "Unknown", "Unknown", 0, 0, 0.314, 0.961},
    {"<d t='Power Meter Sensor' lv='1500'/>", "Using 1500W", "Using 1500W",
     (1500 - 9999999.0) / (-9999999.0 - 9999999.0), 0, 0.314, 0.961},
    {"<d t='House' a='A'/>", "X10 devices in the 'A' housecode", "X10 House 'A'", 1, 0.5, 0.5, 0.5},
    {"<d t='Chime' n='Door Chime'/>", "Chime device", "Door Chime", 1, 0.5, 0.5, 0.5},
};

class KindTexts : public TestEnvironment, public ::testing::WithParamInterface<TextCase> {};
} // namespace

TEST_P(KindTexts, DescribeColourAndDim) {
    const TextCase& row = GetParam();
    const auto device = ModelFixtures::device(row.xml);
    EXPECT_EQ(device->description(), QString::fromUtf8(row.description)) << row.xml;
    EXPECT_EQ(device->shortDescription(), QString::fromUtf8(row.shortDescription)) << row.xml;
    EXPECT_NEAR(device->intensity(), row.intensity, 1e-9) << row.xml;
    EXPECT_EQ(device->color(), QColor::fromRgbF(row.red, row.green, row.blue)) << row.xml;
    EXPECT_EQ(device->color().alphaF(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTexts, ::testing::ValuesIn(textCases));

class SwitchEvents : public TestEnvironment {};

// The level goes by event date, not by arrival: the 0 dated 09:00 comes second but is older than
// the 255 dated 10:00, so 255 stays.
TEST_F(SwitchEvents, ApplianceFollowsTheNewestDeviceEventNotTheLastAdded) {
    const auto appliance = deviceOf<Appliance>("<d t='Appliance' i='a'/>");
    appliance->addEvent(event("device", "255", "10:00"));
    appliance->addEvent(event("device", "0", "09:00"));
    EXPECT_EQ(appliance->level().toDouble(), 255);
    EXPECT_EQ(appliance->description(), "State: On");
    // The copy handed on carries the value; the caller's record is not changed.
    EXPECT_EQ(appliance->storedEvents().constLast().value("value").toDouble(), 255);

    // At 11:00 this record becomes the newest, and as its type is not "device" the level is
    // cleared; it does not fall back to the 255 from 10:00.
    EventRecord mine = event("device_status", "1", "11:00");
    appliance->addEvent(mine);
    EXPECT_FALSE(mine.contains("value"));
    EXPECT_FALSE(appliance->level().isValid()) << "the newest event is not a device event";
    EXPECT_EQ(appliance->description(), "State: Unknown");
}

// The observer is in place before the lamp is built, so the level read from lv='10' already gives
// one announcement. The event then adds two.
TEST_F(SwitchEvents, ApplianceAnnouncesEveryLevelChangeWithItself) {
    QList<const void*> objects;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::viewRefresh,
                                                    [&](const auto& note) { objects << note.object; });
    const auto lamp = deviceOf<Lamp>("<d t='Lamp' i='l' lv='10'/>");
    ASSERT_EQ(objects.size(), 1);
    // Observers receive a bare address, so the lamp is converted to its Device base before the
    // comparison; a pointer to another part of the object need not be equal.
    EXPECT_EQ(objects[0], static_cast<const void*>(static_cast<Device*>(lamp.get())));
    lamp->addEvent(event("device", "abc", "10:00"));
    NotificationCenter::defaultCenter().removeObserver(this);
    // The base's announcement (no object), then the level's (the device).
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[1], nullptr);
    EXPECT_EQ(lamp->level().toDouble(), 0) << "a value that is not a number reads as 0";
    EXPECT_EQ(lamp->shortDescription(), "Level: 0%");
}

TEST_F(SwitchEvents, ControllerTakesTheNewestEventsValueWhateverItsType) {
    const auto controller = deviceOf<Controller>("<d t='Controller' i='c' lv='0'/>");
    controller->addEvent(event("device", "255", "10:00"));
    // A device event's text "255" is stored as a double, while the status event below leaves its
    // value as text.
    EXPECT_EQ(controller->level().userType(), QMetaType::Double);
    EXPECT_EQ(controller->description(), "Network Status: 100%");
    controller->addEvent(event("device", "0", "09:00"));
    EXPECT_EQ(controller->description(), "Network Status: 100%");
    // Not a device event, yet it sets the level because it is the newest: 127.5 / 255 is one half,
    // hence 50%.
    controller->addEvent(event("status", "127.5", "11:00"));
    EXPECT_EQ(controller->level().toString(), "127.5") << "kept as it came";
    EXPECT_EQ(controller->shortDescription(), "Network: 50%");
    // The newest event carries no value, so the level becomes unknown and 127.5 is not kept.
    controller->addEvent(event("status", nullptr, "12:00"));
    EXPECT_EQ(controller->description(), "Network Status: Unknown");
}

// Dates play no part here: the 0 dated 09:00 arrives after the 1 dated 10:00 and wins. An event of
// another type, such as battery, leaves the state alone.
TEST_F(SwitchEvents, SensorsTakeEveryDeviceEventInArrivalOrder) {
    const auto motion = deviceOf<MotionSensor>("<d t='Motion Sensor' i='m'/>");
    motion->addEvent(event("device", "1", "10:00"));
    motion->addEvent(event("device", "0", "09:00"));
    EXPECT_EQ(motion->description(), "No Motion Observed");
    motion->addEvent(event("battery", "5", "11:00"));
    EXPECT_EQ(motion->description(), "No Motion Observed");

    const auto door = deviceOf<ApertureSensor>("<d t='Aperture Sensor' i='d'/>");
    door->addEvent(event("device", "1", "08:00"));
    EXPECT_EQ(door->description(), "Aperture Open");
    const auto power = deviceOf<PowerSensor>("<d t='Power Sensor' i='p' lv='1'/>");
    // The value is not a number, but it still replaces the element's lv of 1 and reads as
    // inactive.
    power->addEvent(event("device", "off", "08:00"));
    EXPECT_EQ(power->description(), "Inactive");
    EXPECT_EQ(power->storedEvents().size(), 1);
}

// The first event has v 0 and lv 1, and lv decides. The second has no lv, so its v of 1 does not
// count.
TEST_F(SwitchEvents, LockReadsItsStateFromLv) {
    const auto lock = deviceOf<Lock>("<d t='Lock' i='k' lv='0'/>");
    EventRecord locking = event("device", "0", "10:00");
    locking.insert("lv", "1");
    lock->addEvent(locking);
    EXPECT_EQ(lock->description(), "Locked");
    EXPECT_DOUBLE_EQ(lock->intensity(), 1);
    lock->addEvent(event("device", "1", "11:00"));
    EXPECT_EQ(lock->description(), "Unlocked") << "a device event with only v reads as unlocked";
}

TEST_F(SwitchEvents, PowerMeterRangeAndNewerReadings) {
    const auto meter = deviceOf<PowerMeterSensor>("<d t='Power Meter Sensor' i='w' lv='100'/>");
    // The range starts inverted, so the first reading lies both below the minimum and above the
    // maximum and sets both ends, here to 50.
    EXPECT_EQ(meter->minPower(), 9999999);
    EXPECT_EQ(meter->maxPower(), -9999999);
    meter->addEvent(event("device", "50", "10:00"));
    EXPECT_EQ(meter->level().toDouble(), 100) << "no earlier event held: the element's level stays";
    EXPECT_DOUBLE_EQ(meter->intensity(), 1) << "a range without width";
    meter->addEvent(event("device", "150", "11:00"));
    EXPECT_EQ(meter->minPower(), 50);
    EXPECT_EQ(meter->maxPower(), 150);
    EXPECT_EQ(meter->level().toDouble(), 150);
    EXPECT_DOUBLE_EQ(meter->intensity(), 1);
    // Dated before the readings already held, so the level stays. 60.9 also lies inside 50 to 150,
    // so the range does not move either.
    meter->addEvent(event("device", "60.9", "09:00"));
    EXPECT_EQ(meter->level().toDouble(), 150) << "an older reading only widens the range";
    // (60 - 50) / (150 - 50) is 0.1, below the floor of 0.25. A level of 100 gives 50 / 100, which
    // needs no raising.
    meter->setLevel(60);
    EXPECT_DOUBLE_EQ(meter->intensity(), 0.25) << "0.1 raised to the floor";
    meter->setLevel(100);
    EXPECT_DOUBLE_EQ(meter->intensity(), 0.5);
    EXPECT_EQ(meter->description(), "Using 100W");

    // Without lv the range starts as 0 to 0, not inverted, and the intensity is 0, unlike the 1
    // that a meter with a level gives for a range without width.
    const auto bare = deviceOf<PowerMeterSensor>("<d t='Power Meter Sensor' i='v'/>");
    EXPECT_EQ(bare->minPower(), 0);
    EXPECT_EQ(bare->maxPower(), 0);
    EXPECT_DOUBLE_EQ(bare->intensity(), 0);
}

// The lv does not fit an int and 1e999 is beyond a double, so the ends of the range stop at the
// int limits. Their difference does not fit an int either, which matters to the intensity computed
// from them.
TEST_F(SwitchEvents, HugeReadingsStayFinite) {
    const auto meter = deviceOf<PowerMeterSensor>("<d t='Power Meter Sensor' i='w' lv='99999999999999'/>");
    meter->addEvent(event("device", "1e999", "10:00"));
    meter->addEvent(event("device", "-1e999", "11:00"));
    EXPECT_EQ(meter->maxPower(), std::numeric_limits<int>::max());
    EXPECT_EQ(meter->minPower(), std::numeric_limits<int>::min());
    EXPECT_EQ(meter->statusImage().size(), QSize(64, 64));
}
