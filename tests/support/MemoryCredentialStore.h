#pragma once

#include <QHash>
#include <QString>

#include "platform/CredentialStore.h"

// Keeps the items in memory instead of the system keychain, for tests and benchmarks that sign in
// without one.
class MemoryCredentialStore : public CredentialStore {
public:
    Result read(const QString& key) const override {
        Result result;
        if (const auto item = m_items.constFind(key); item != m_items.constEnd())
            result.value = item.value();
        return result;
    }
    Result write(const QString& key, const QString& value) const override {
        m_items.insert(key, value);
        return {};
    }
    Result remove(const QString& key) const override {
        m_items.remove(key);
        return {};
    }

private:
    mutable QHash<QString, QString> m_items;
};
