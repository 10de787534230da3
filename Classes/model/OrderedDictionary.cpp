/*
 * Pairs a hash, which holds the values and answers lookups, with a list that records the order of
 * the keys. Changes go through setObjectForKey() and removeObjectForKey(), which keep the same
 * keys in both, each once in the list.
 */
#include "model/OrderedDictionary.h"

OrderedDictionary::OrderedDictionary(int capacity) {
    m_store.reserve(capacity);
}

void OrderedDictionary::setObjectForKey(const QVariant& value, const QString& key) {
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // The hash answers membership, so the order list is only appended to, never searched here.
    if (!m_store.contains(key))
        m_sortedKeyArray.append(key);
    m_store.insert(key, value);
}

void OrderedDictionary::removeObjectForKey(const QString& key) {
    // The list is searched only when the hash really held the key; that search grows with the
    // number of keys.
    if (m_store.remove(key) > 0)
        m_sortedKeyArray.removeOne(key);
}

QVariant OrderedDictionary::objectForKey(const QString& key) const {
    return m_store.value(key);
}

QVariant OrderedDictionary::valueAtIndex(int index) const {
    Q_ASSERT(index >= 0 && index < m_sortedKeyArray.size());
    return m_store.value(m_sortedKeyArray.at(index));
}
