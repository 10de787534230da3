#pragma once

#include <cstddef>
#include <deque>

#include <QString>

#include "platform/XmlDocument.h"

// The script requests waiting for the pacer, in the order they leave: the user's commands, then
// the phone's own requests (environments, histories, lists), then its broadcasts to every
// resource (registration, caller, status, position); each kind in the order it was queued.
// A request identical to one of its kind still waiting (same target, same script) is not queued
// again. Of a broadcast, at most one per target and command waits: a newer one takes the place of
// the waiting one, so the status sent every 15 seconds to each of a hundred resources cannot
// outgrow a queue that sends two a second, nor hold up what the user asks for.
class RequestQueue {
public:
    enum class Kind { Command, Request, Broadcast };

    // Queues `iq` (addressed to `to`, carrying `script`) unless it merges with a waiting one;
    // whether the queue grew.
    bool push(XmlDocument iq, const QString& to, const QString& script, Kind kind);
    // Takes the first request out; an empty document when none waits.
    XmlDocument takeFirst();
    // Takes out the broadcasts still waiting for `to` (a resource that came back, which is told
    // everything again in order).
    void dropBroadcastsTo(const QString& to);

    // Whether a request of the phone's own (Kind::Request) to `to` with `script` still waits.
    bool isWaiting(const QString& to, const QString& script) const;

    bool empty() const { return m_documents.empty(); }
    std::size_t size() const { return m_documents.size(); }
    std::size_t count(Kind kind) const;
    // In the order they will leave.
    const std::deque<XmlDocument>& documents() const { return m_documents; }

private:
    struct Entry {
        Kind kind;
        // Target and script (a request) or target and command (a broadcast); empty for commands.
        QString mergeKey;
    };
    // In step with each other, kinds in order.
    std::deque<XmlDocument> m_documents;
    std::deque<Entry> m_entries;
};
