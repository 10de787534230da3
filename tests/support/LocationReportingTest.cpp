/*
 * Gives each test a reset location manager and a fixed phone identifier, and can swap in position
 * sources and a clock that the test controls.
 */
#include "support/LocationReportingTest.h"

#include "model/LocationManager.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

void LocationReportingTest::SetUp() {
    TestEnvironment::SetUp();
    DeviceInfo::current().setUniqueIdentifier(QStringLiteral("PHONE-1"));
    LocationManager::resetSharedForTesting();
}

void LocationReportingTest::TearDown() {
    LocationManager::resetSharedForTesting();
    LocationManager::setPositionSourceFactory(nullptr);
    TestEnvironment::TearDown();
}

void LocationReportingTest::useHandDrivenClients() {
    // The factory captures the fixture, so TearDown() has to clear it before the fixture goes.
    LocationManager::setPositionSourceFactory([this](QObject* parent) {
        auto* source = new HandDrivenPositionSource(parent);
        clients.append(source);
        return source;
    });
    // Reads `now` at each call, so a test moves time by assigning to it.
    LocationManager::sharedManager()->setClockForTesting([this] { return now; });
}

void LocationReportingTest::setReporting(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::reportLocation);
}
