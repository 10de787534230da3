#pragma once

#include <functional>
#include <optional>

#include <QString>

class QObject;

// The protected store of the account password (the Secret Service keychain through QtKeychain).
// There is deliberately no fallback to the plain settings store: without a keychain, reading
// and writing fail with an error the caller shows.
class CredentialStore {
public:
    struct Result {
        std::optional<QString> value; // absent when nothing is stored (or on error)
        QString error;                // empty on success
        bool ok() const { return error.isEmpty(); }
    };

    static CredentialStore& standard();

    CredentialStore() = default;
    virtual ~CredentialStore() = default;
    CredentialStore(const CredentialStore&) = default;
    CredentialStore& operator=(const CredentialStore&) = default;

    // Items are filed under this service name; an isolated settings folder gets its own name so a
    // demo or test account never overwrites the user's.
    void setServiceName(const QString& serviceName);
    QString serviceName() const { return m_serviceName; }

    // These run the keychain call to completion on the calling (main) thread.
    Result readPassword() const;
    // Reads without waiting: `done` runs later from the event loop, unless `context` is gone by
    // then. For screens, which must not spin a nested event loop while they are being shown.
    void readPasswordLater(QObject* context, std::function<void(const Result&)> done) const;
    Result writePassword(const QString& password) const;
    Result removePassword() const;

    // The keychain calls everything above goes through (a store kept elsewhere overrides these).
    virtual Result read(const QString& key) const;
    virtual void readLater(const QString& key, QObject* context, std::function<void(const Result&)> done) const;
    virtual Result write(const QString& key, const QString& value) const;
    virtual Result remove(const QString& key) const;

private:
    QString m_serviceName = QStringLiteral("Velmo Remote");
};
