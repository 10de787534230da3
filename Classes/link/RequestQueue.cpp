/*
 * Keeps waiting requests in two parallel deques, one with the documents and one with the kind and
 * merge key used to compare them. Pushing either merges with a waiting entry or inserts in kind
 * order. Taking and dropping remove the same index from both, so the two must change together.
 */
#include "link/RequestQueue.h"

#include <algorithm>
#include <iterator>

namespace {
// "velmo:updateMobileDevice_status" of "velmo:updateMobileDevice_status(\"P\", \"Online\")".
QString commandOf(const QString& script) {
    const qsizetype open = script.indexOf(u'(');
    return open < 0 ? script : script.left(open);
}
} // namespace

bool RequestQueue::push(XmlDocument iq, const QString& to, const QString& script, Kind kind) {
    if (iq.isNull())
        return false;
    QString mergeKey;
    if (kind != Kind::Command) {
        // The null character keeps target and script apart: without it, "a" with "bc" would give
        // the same key as "ab" with "c".
        mergeKey = to + QChar(0) + (kind == Kind::Broadcast ? commandOf(script) : script);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].kind != kind || m_entries[i].mergeKey != mergeKey)
                continue;
            // The same request waits already; of a broadcast the newest is what the site should hear.
            if (kind == Kind::Broadcast)
                m_documents[i] = std::move(iq);
            return false;
        }
    }
    // After every request of the same or a more urgent kind.
    const auto at = std::upper_bound(m_entries.cbegin(), m_entries.cend(), kind,
                                     [](Kind queued, const Entry& entry) { return queued < entry.kind; });
    // The index is worked out before the insert, which invalidates the iterator. With one Command,
    // one Request and one Broadcast waiting, a new Request goes in at index 2.
    const auto index = std::distance(m_entries.cbegin(), at);
    m_entries.insert(at, Entry{kind, mergeKey});
    m_documents.insert(m_documents.begin() + index, std::move(iq));
    return true;
}

XmlDocument RequestQueue::takeFirst() {
    if (m_documents.empty())
        return {};
    XmlDocument first = std::move(m_documents.front());
    m_documents.pop_front();
    m_entries.pop_front();
    return first;
}

void RequestQueue::dropBroadcastsTo(const QString& to) {
    const QString prefix = to + QChar(0);
    // Walks backwards so that an erase shifts only entries already checked.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].kind == Kind::Broadcast && m_entries[i].mergeKey.startsWith(prefix)) {
            m_entries.erase(m_entries.begin() + qsizetype(i));
            m_documents.erase(m_documents.begin() + qsizetype(i));
        }
    }
}

bool RequestQueue::isWaiting(const QString& to, const QString& script) const {
    // Must be built like the Request key in push(), with the whole script.
    const QString mergeKey = to + QChar(0) + script;
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const Entry& entry) { return entry.kind == Kind::Request && entry.mergeKey == mergeKey; });
}

std::size_t RequestQueue::count(Kind kind) const {
    return std::size_t(
        std::count_if(m_entries.cbegin(), m_entries.cend(), [kind](const Entry& entry) { return entry.kind == kind; }));
}
