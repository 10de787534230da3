// The recorder the model's and the screens' tests send through: what it records, the sender it puts
// back, and the failure when the connection manager has taken its place.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

namespace {
using RecordingSiteCommandsTest = TestEnvironment;
using Kind = RecordingSiteCommands::Kind;
using Merge = SiteCommandSender::Merge;
} // namespace

// The recorders nest: sent is built while outer is the model's sender and is destroyed first,
// which gives the place back to outer. Destroying outer then leaves the model with no sender, as
// before the test.
TEST_F(RecordingSiteCommandsTest, RecordsEveryCallInOrderAndPutsBackTheSenderItReplaced) {
    auto outer = std::make_unique<RecordingSiteCommands>();
    {
        RecordingSiteCommands sent;
        SiteCommandSender& model = ApplicationModel::siteCommands();
        // The model must hand out the inner recorder itself. If it did not, the calls below would
        // go elsewhere, so the test stops here.
        ASSERT_EQ(&model, &sent);
        const auto lamp = ModelFixtures::device("<d t='Lamp' i='lamp-1'/>");
        // This is the one call that names a merge rule; the expected entries without a fourth
        // value rely on the default in Request.
        model.sendCommandForDevice(QStringLiteral("velmo:activateDevice(\"lamp-1\")"), lamp,
                                   Merge::WithIdenticalWaiting);
        // Without a device there is no identifier to record, so the expected entry holds an empty
        // one.
        model.sendCommandForDevice(QStringLiteral("velmo:beaconMobileDevice(\"PHONE-1\")"), nullptr);
        model.sendCommandForSnapshot(QStringLiteral("velmo:activateSnapshot(\"snap-1\")"),
                                     ModelFixtures::snapshot("<s i='snap-1'/>"));
        model.sendCommandForTrigger(QStringLiteral("velmo:fireTrigger(\"trig-1\")"),
                                    ModelFixtures::trigger("<t i='trig-1'/>"));
        model.broadcastCommand(QStringLiteral("velmo:updateMobileDeviceStatus(\"PHONE-1\", \"Online\")"));
        model.fetchEventsForDevice(lamp);

        EXPECT_EQ(
            sent.requests(),
            (QList<RecordingSiteCommands::Request>{
                {Kind::Device, QStringLiteral("lamp-1"), QStringLiteral("velmo:activateDevice(\"lamp-1\")"),
                 Merge::WithIdenticalWaiting},
                {Kind::Device, QString(), QStringLiteral("velmo:beaconMobileDevice(\"PHONE-1\")")},
                {Kind::Snapshot, QStringLiteral("snap-1"), QStringLiteral("velmo:activateSnapshot(\"snap-1\")")},
                {Kind::Trigger, QStringLiteral("trig-1"), QStringLiteral("velmo:fireTrigger(\"trig-1\")")},
                {Kind::Broadcast, QString(), QStringLiteral("velmo:updateMobileDeviceStatus(\"PHONE-1\", \"Online\")")},
                {Kind::History, QStringLiteral("lamp-1"), QString()},
            }));
        // A history request names no script.
        EXPECT_EQ(sent.scripts(QStringLiteral("velmo:activate")),
                  (QStringList{QStringLiteral("velmo:activateDevice(\"lamp-1\")"),
                               QStringLiteral("velmo:activateSnapshot(\"snap-1\")")}));
        // An empty prefix matches each recorded script. Six calls were made and the history
        // request has no script, so five remain.
        EXPECT_EQ(sent.scripts(QString()).size(), 5);
        sent.clear();
        EXPECT_TRUE(sent.requests().isEmpty());
    }
    // The outer recorder is the sender again, yet it has no requests, because the calls reached
    // the inner one alone.
    EXPECT_TRUE(ApplicationModel::hasSiteCommands(outer.get()));
    EXPECT_TRUE(outer->requests().isEmpty());
    outer.reset();
    EXPECT_TRUE(ApplicationModel::hasSiteCommands(nullptr)) << "there was no sender before";
}

// XMPPManager::sharedManager() makes the manager the model's sender again on every call: what is
// sent after that is not recorded, and reading the recorder says so.
TEST_F(RecordingSiteCommandsTest, ReadingFailsOnceTheConnectionManagerHasTakenItsPlace) {
    XMPPManager::resetSharedForTesting();
    // Declared outside the block so that it can still be compared after the recorder is gone.
    XMPPManager* manager = nullptr;
    {
        RecordingSiteCommands sent;
        manager = XMPPManager::sharedManager();
        EXPECT_TRUE(ApplicationModel::hasSiteCommands(manager));
        // The macro passes when the statement raises exactly one non-fatal failure containing this
        // text, so a read that stayed silent would fail the test.
        EXPECT_NONFATAL_FAILURE(sent.requests(), "no longer the model's sender");
        EXPECT_NONFATAL_FAILURE(sent.scripts(QStringLiteral("velmo:")), "no longer the model's sender");
        EXPECT_NONFATAL_FAILURE(sent.clear(), "no longer the model's sender");
    }
    // The recorder leaves the manager in place when it goes.
    EXPECT_TRUE(ApplicationModel::hasSiteCommands(manager));
    // Drops the manager, so that it is not left as the sender for the tests that follow.
    XMPPManager::resetSharedForTesting();
}
