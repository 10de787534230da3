#pragma once

#include <QHash>
#include <QString>

#include "platform/CredentialStore.h"

// Keeps the items in memory instead of the system keychain: for the offline screenshot tour,
// whose demo account has no password, and for tests and benchmarks that sign in without one.
class MemoryCredentialStore : public CredentialStore {
public:
    Result read(const QString& key) const override;
    // Answers from the event loop, as the keychain does.
    void readLater(const QString& key, QObject* context, std::function<void(const Result&)> done) const override;
    Result write(const QString& key, const QString& value) const override;
    Result remove(const QString& key) const override;

private:
    mutable QHash<QString, QString> m_items;
};
