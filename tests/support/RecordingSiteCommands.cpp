/*
 * Takes the place of the model's command sender and turns each call into a Request appended to one
 * list. Recording does not check whether the recorder is still installed; reading or clearing the
 * list does, so a test notices when its list may be incomplete. The destructor hands the model
 * back to the earlier sender.
 */
#include "support/RecordingSiteCommands.h"

#include <ostream>

#include <gtest/gtest.h>

#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"

RecordingSiteCommands::RecordingSiteCommands() {
    // The model answers a missing sender with one that sends nowhere: that one is not put back.
    SiteCommandSender& current = ApplicationModel::siteCommands();
    // Kept as a bare pointer, so the replaced sender must outlive the recorder. If it stays null,
    // the destructor leaves the model without a sender of its own.
    if (ApplicationModel::hasSiteCommands(&current))
        m_previous = &current;
    ApplicationModel::setSiteCommands(this);
}

RecordingSiteCommands::~RecordingSiteCommands() {
    // A sender that has taken the recorder's place (or a reset that removed it) stays.
    if (ApplicationModel::hasSiteCommands(this))
        ApplicationModel::setSiteCommands(m_previous);
}

namespace {
const char* kindName(RecordingSiteCommands::Kind kind) {
    switch (kind) {
    case RecordingSiteCommands::Kind::Device:
        return "device";
    case RecordingSiteCommands::Kind::Snapshot:
        return "snapshot";
    case RecordingSiteCommands::Kind::Trigger:
        return "trigger";
    case RecordingSiteCommands::Kind::Broadcast:
        return "broadcast";
    case RecordingSiteCommands::Kind::History:
        return "history";
    }
    // Reached only by a value outside the enumeration, since the switch returns for every named
    // kind.
    return "?";
}
} // namespace

bool RecordingSiteCommands::Request::operator==(const Request& other) const {
    return kind == other.kind && target == other.target && script == other.script && merge == other.merge;
}

// GoogleTest finds this by argument-dependent lookup when it prints a Request. A broadcast has an
// empty target, so two spaces follow its kind.
void PrintTo(const RecordingSiteCommands::Request& request, std::ostream* out) {
    *out << kindName(request.kind) << ' ' << request.target.toStdString() << ' ' << request.script.toStdString()
         << (request.merge == SiteCommandSender::Merge::WithIdenticalWaiting ? " mergeable" : "");
}

// EXPECT_TRUE marks the test as failed but does not stop it, so the callers still go on to return
// or clear what was recorded.
void RecordingSiteCommands::expectInstalled() const {
    EXPECT_TRUE(ApplicationModel::hasSiteCommands(this))
        << "the recorder is no longer the model's sender (XMPPManager::sharedManager() registers "
           "the connection manager): what was sent since is not recorded";
}

QList<RecordingSiteCommands::Request> RecordingSiteCommands::requests() const {
    expectInstalled();
    return m_requests;
}

QStringList RecordingSiteCommands::scripts(const QString& prefix) const {
    expectInstalled();
    QStringList matching;
    for (const Request& request : m_requests) {
        // Every string starts with an empty prefix, so without the isEmpty() test scripts("")
        // would also list history requests as blank entries.
        if (!request.script.isEmpty() && request.script.startsWith(prefix))
            matching.append(request.script);
    }
    return matching;
}

void RecordingSiteCommands::clear() {
    expectInstalled();
    m_requests.clear();
}

// A null device is recorded with an empty target, so the recorder accepts the call as it does one
// with a device. `merge` is stored but not acted on: two identical mergeable calls give two
// entries.
void RecordingSiteCommands::sendCommandForDevice(const QString& script, const std::shared_ptr<Device>& device,
                                                 Merge merge) {
    m_requests.append({Kind::Device, device ? device->identifier() : QString(), script, merge});
}

void RecordingSiteCommands::sendCommandForSnapshot(const QString& script, const std::shared_ptr<Snapshot>& snapshot) {
    m_requests.append({Kind::Snapshot, snapshot ? snapshot->identifier() : QString(), script, Merge::Never});
}

void RecordingSiteCommands::sendCommandForTrigger(const QString& script, const std::shared_ptr<Trigger>& trigger) {
    m_requests.append({Kind::Trigger, trigger ? trigger->identifier() : QString(), script, Merge::Never});
}

void RecordingSiteCommands::broadcastCommand(const QString& script) {
    m_requests.append({Kind::Broadcast, QString(), script, Merge::Never});
}

void RecordingSiteCommands::fetchEventsForDevice(const std::shared_ptr<Device>& device) {
    m_requests.append({Kind::History, device ? device->identifier() : QString(), QString(), Merge::Never});
}
