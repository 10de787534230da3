#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A keyed record that remembers the order in which its keys were first set. Every object of the
// home model is one. Setting a present key keeps its place; removing a key and setting it again
// moves it to the end. Writing an invalid (null) value removes the key.
class OrderedDictionary {
public:
    OrderedDictionary()
        : OrderedDictionary(2) {}
    explicit OrderedDictionary(int capacity);
    virtual ~OrderedDictionary() = default;

    OrderedDictionary(const OrderedDictionary&) = default;
    OrderedDictionary& operator=(const OrderedDictionary&) = default;

    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    QVariant objectForKey(const QString& key) const;
    bool containsKey(const QString& key) const { return m_store.contains(key); }
    // The entry as text, or an empty text when absent.
    QString stringForKey(const QString& key) const { return m_store.value(key).toString(); }

    int count() const { return int(m_store.size()); }
    // The keys in first-set order.
    const QStringList& allKeys() const { return m_sortedKeyArray; }
    // The value stored under the key at `index` of allKeys(); callers stay below count().
    QVariant valueAtIndex(int index) const;

private:
    QHash<QString, QVariant> m_store;
    QStringList m_sortedKeyArray;
};
