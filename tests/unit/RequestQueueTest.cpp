/*
 * Checks in what order a RequestQueue hands out its messages and which pushes it absorbs instead
 * of storing. The tests push scripts of three kinds through queueScript, which wraps each one in
 * an addressed message, and takeAll then empties the queue from the front. takeAll reads target
 * and script back out of the messages themselves, so the comparisons cover what would leave, not
 * just the strings given to push. Each test starts with a queue of its own, since taking is
 * destructive and merging depends on what still waits.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "link/RequestQueue.h"
#include "link/ScriptMessage.h"

namespace {
using QueueKind = RequestQueue::Kind;

struct QueuedScript {
    QString to;
    QString script;
    bool operator==(const QueuedScript& other) const { return to == other.to && script == other.script; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QueuedScript. Without it a failed comparison would print raw bytes.
void PrintTo(const QueuedScript& queued, std::ostream* out) {
    *out << queued.to.toStdString() << " " << queued.script.toStdString();
}

// Passes on the result of push: true when the queue grew by one, false when the message was
// absorbed by one already waiting.
bool queueScript(RequestQueue& queue, const QString& to, const QString& script, QueueKind kind) {
    XmlDocument iq = ScriptMessage::iqForDeviceScript(nullptr, script);
    const QByteArray target = to.toUtf8();
    // The target goes into the message as well as into push, because takeAll reads it from the
    // message. target is a named variable so that its bytes outlive this call; xmlSetProp makes
    // its own copy of the value.
    xmlSetProp(iq.root(), reinterpret_cast<const xmlChar*>("to"), reinterpret_cast<const xmlChar*>(target.constData()));
    return queue.push(std::move(iq), to, script, kind);
}

// Leaves the queue empty, so sizes and counts have to be checked before this is called.
std::vector<QueuedScript> takeAll(RequestQueue& queue) {
    std::vector<QueuedScript> left;
    while (!queue.empty()) {
        const XmlDocument iq = queue.takeFirst();
        left.push_back({VelmoMessage::to(iq), VelmoMessage::script(iq)});
    }
    return left;
}
} // namespace

TEST(RequestQueueTest, CommandsThenRequestsThenBroadcastsEachInTheirOrder) {
    RequestQueue queue;
    EXPECT_TRUE(queue.takeFirst().isNull()) << "nothing waits";
    EXPECT_TRUE(queueScript(queue, "a", "velmo:updateMobileDevice_status(\"P\", \"Private\")", QueueKind::Broadcast));
    EXPECT_TRUE(queueScript(queue, "a", "velmo:sendEnvironmentToJid(\"me\")", QueueKind::Request));
    EXPECT_TRUE(queueScript(queue, "a", "velmo:activateDevice(\"lamp\")", QueueKind::Command));
    EXPECT_TRUE(queueScript(queue, "b", "velmo:updateMobileDevice_status(\"P\", \"Private\")", QueueKind::Broadcast));
    EXPECT_TRUE(queueScript(queue, "b", "velmo:sendEnvironmentToJid(\"me\")", QueueKind::Request));
    EXPECT_TRUE(queueScript(queue, "a", "velmo:deactivateDevice(\"lamp\")", QueueKind::Command));
    EXPECT_EQ(queue.size(), 6u);
    EXPECT_EQ(queue.count(QueueKind::Command), 2u);
    EXPECT_EQ(queue.count(QueueKind::Broadcast), 2u);
    // Arrival order was broadcast, request, command, twice over. Kind decides first and arrival
    // second, so the command pushed last still leaves before both requests. The two status
    // broadcasts have equal scripts but different targets, so both stay.
    EXPECT_EQ(takeAll(queue), (std::vector<QueuedScript>{
                                  {"a", "velmo:activateDevice(\"lamp\")"},
                                  {"a", "velmo:deactivateDevice(\"lamp\")"},
                                  {"a", "velmo:sendEnvironmentToJid(\"me\")"},
                                  {"b", "velmo:sendEnvironmentToJid(\"me\")"},
                                  {"a", "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
                                  {"b", "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
                              }));
}

// Each row seeds a new queue with one script of its own kind for target "a", then pushes the row's
// script. Taking the status row as an example: "Private" waits, "Online" arrives for the same
// target, push answers false, the size stays 1 and the script that leaves is "Online".
TEST(RequestQueueTest, WhatWaitsAlreadyIsNotQueuedAgain) {
    const struct {
        const char* name;
        QueueKind kind;
        const char* to;
        const char* script;
        bool grows;
        const char* waitingScript; // the script of the first request afterwards
    } rows[] = {
        {"a command is never merged", QueueKind::Command, "a", "velmo:activateDevice(\"lamp\")", true,
         "velmo:activateDevice(\"lamp\")"},
        {"the same request", QueueKind::Request, "a", "velmo:fetchRecordingsForTivo(\"tv\")", false,
         "velmo:fetchRecordingsForTivo(\"tv\")"},
        {"a request for another object", QueueKind::Request, "a", "velmo:fetchRecordingsForTivo(\"tv2\")", true,
         "velmo:fetchRecordingsForTivo(\"tv\")"},
        {"the same request to another target", QueueKind::Request, "b", "velmo:fetchRecordingsForTivo(\"tv\")", true,
         "velmo:fetchRecordingsForTivo(\"tv\")"},
        {"the same broadcast", QueueKind::Broadcast, "a", "velmo:updateMobileDevice_status(\"P\", \"Private\")", false,
         "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
        {"a newer broadcast of the command takes the waiting one's place", QueueKind::Broadcast, "a",
         "velmo:updateMobileDevice_status(\"P\", \"Online\")", false,
         "velmo:updateMobileDevice_status(\"P\", \"Online\")"},
        {"another command of a broadcast", QueueKind::Broadcast, "a", "velmo:updateMobileDevice_caller(\"P\", \"x\")",
         true, "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
        {"the broadcast to another target", QueueKind::Broadcast, "b",
         "velmo:updateMobileDevice_status(\"P\", \"Online\")", true,
         "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
    };
    for (const auto& row : rows) {
        RequestQueue queue;
        // The seed has the row's kind, so a row tests merging within one kind and never between
        // kinds.
        const QString first = row.kind == QueueKind::Broadcast ? "velmo:updateMobileDevice_status(\"P\", \"Private\")"
                              : row.kind == QueueKind::Request ? "velmo:fetchRecordingsForTivo(\"tv\")"
                                                               : "velmo:activateDevice(\"lamp\")";
        ASSERT_TRUE(queueScript(queue, "a", first, row.kind));
        // False covers two outcomes: an equal script was already waiting, or a waiting broadcast
        // took over the new text. The size cannot tell them apart, which is why the front script
        // is compared as well.
        EXPECT_EQ(queueScript(queue, row.to, row.script, row.kind), row.grows) << row.name;
        EXPECT_EQ(queue.size(), row.grows ? 2u : 1u) << row.name;
        EXPECT_EQ(takeAll(queue).front().script, QString::fromLatin1(row.waitingScript)) << row.name;
    }
    // Once a request has left, the same one is queued again.
    RequestQueue queue;
    ASSERT_TRUE(queueScript(queue, "a", "velmo:x()", QueueKind::Broadcast));
    // Merging looks only at what waits now, so the push below has to succeed although its script
    // is identical.
    queue.takeFirst();
    EXPECT_TRUE(queueScript(queue, "a", "velmo:x()", QueueKind::Broadcast));
}

// The status every 15 seconds to a hundred resources, two requests leaving a second, the user's
// command now and then: the queue stays at one status per resource, and the command is next.
TEST(RequestQueueTest, RepeatedBroadcastsToManyTargetsStayBoundedBehindTheUsersCommands) {
    RequestQueue queue;
    std::size_t longest = 0;
    int commands = 0;
    // A step is half a second and takes one message, so 1200 steps cover ten minutes.
    for (int halfSecond = 0; halfSecond < 2 * 600; ++halfSecond) {
        if (halfSecond % 30 == 0) {
            for (int target = 0; target < 100; ++target)
                queueScript(queue, QStringLiteral("site%1").arg(target),
                            "velmo:updateMobileDevice_status(\"P\", \"Private\")", QueueKind::Broadcast);
        }
        // 47 and 30 share no factor, so the commands fall at shifting points of the broadcast
        // cycle, sometimes right after a burst and sometimes between two.
        if (halfSecond % 47 == 0) {
            queueScript(queue, "site7", QStringLiteral("velmo:activateDevice(\"lamp-%1\")").arg(halfSecond),
                        QueueKind::Command);
            ++commands;
        }
        // Measured before the take, when the queue is at its longest in this step.
        longest = std::max(longest, queue.size());
        const XmlDocument next = queue.takeFirst();
        if (halfSecond % 47 == 0)
            EXPECT_EQ(VelmoMessage::script(next), QStringLiteral("velmo:activateDevice(\"lamp-%1\")").arg(halfSecond));
    }
    // Steps 0, 47, 94 and so on up to 1175 make 26 commands, so the check on the next script
    // really ran.
    EXPECT_GT(commands, 20);
    // One status for each of 100 targets plus a single command. Commands never pile up, because
    // each leaves in the step that queued it. Without merging, every burst would add 100 messages
    // while only 30 leave before the next one.
    EXPECT_LE(longest, 101u);
}

// A resource that came back is told everything again, in order: what waited for it before goes.
TEST(RequestQueueTest, BroadcastsToAResourceThatCameBackAreTakenOut) {
    RequestQueue queue;
    queueScript(queue, "a", "velmo:updateMobileDevice_caller(\"P\", \"x\")", QueueKind::Broadcast);
    queueScript(queue, "b", "velmo:updateMobileDevice_caller(\"P\", \"x\")", QueueKind::Broadcast);
    queueScript(queue, "a", "velmo:updateMobileDevice_status(\"P\", \"Private\")", QueueKind::Broadcast);
    queueScript(queue, "a", "velmo:activateDevice(\"lamp\")", QueueKind::Command);
    queueScript(queue, "a", "velmo:sendEnvironmentToJid(\"me\")", QueueKind::Request);
    // Only the broadcasts to "a" go; its command, its request and the broadcast to "b" stay. Had
    // the old caller broadcast remained, the caller update pushed below would have merged into its
    // place and left before the name update, breaking the order of the retelling.
    queue.dropBroadcastsTo("a");
    queueScript(queue, "a", "velmo:updateMobileDevice_name(\"P\")", QueueKind::Broadcast);
    queueScript(queue, "a", "velmo:updateMobileDevice_caller(\"P\", \"x\")", QueueKind::Broadcast);
    EXPECT_EQ(takeAll(queue), (std::vector<QueuedScript>{
                                  {"a", "velmo:activateDevice(\"lamp\")"},
                                  {"a", "velmo:sendEnvironmentToJid(\"me\")"},
                                  {"b", "velmo:updateMobileDevice_caller(\"P\", \"x\")"},
                                  {"a", "velmo:updateMobileDevice_name(\"P\")"},
                                  {"a", "velmo:updateMobileDevice_caller(\"P\", \"x\")"},
                              }));
}
