/*
 * Answers credential requests from a hash that lasts as long as the object. Reads of a missing key
 * and all writes and removals return a default Result, so only a value tells that a read found
 * something.
 */
#include "platform/MemoryCredentialStore.h"

#include <QObject>

CredentialStore::Result MemoryCredentialStore::read(const QString& key) const {
    Result result;
    if (const auto item = m_items.constFind(key); item != m_items.constEnd())
        result.value = item.value();
    return result;
}

void MemoryCredentialStore::readLater(const QString& key, QObject* context,
                                      std::function<void(const Result&)> done) const {
    // The value is read now and carried in the closure, so a write made before the callback runs
    // does not change the answer. Qt drops the call if context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result = read(key)] { done(result); }, Qt::QueuedConnection);
}

CredentialStore::Result MemoryCredentialStore::write(const QString& key, const QString& value) const {
    m_items.insert(key, value);
    return {};
}

CredentialStore::Result MemoryCredentialStore::remove(const QString& key) const {
    m_items.remove(key);
    return {};
}
