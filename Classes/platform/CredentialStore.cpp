/*
 * Keeps text secrets in the system keychain, filed under a service name and a key. The password
 * methods only supply the fixed settings key and go through the virtual read, readLater, write and
 * remove, so overriding those four redirects them too. A blocking call builds its job on the stack
 * and waits in a nested event loop; the deferred read puts its job on the heap and lets it delete
 * itself. Both paths turn the finished job into a Result with resultOf. Each job takes the service
 * name when it is built, so setServiceName affects only later calls.
 */
#include "platform/CredentialStore.h"

#include <QEventLoop>
#include <QLoggingCategory>

#include <qt5keychain/keychain.h>

#include "platform/PlatformLog.h"
#include "platform/SettingsKeys.h"

namespace {
// What a finished job found. A job that read something carries its text.
CredentialStore::Result resultOf(const QKeychain::Job& job) {
    CredentialStore::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        break;
    case QKeychain::EntryNotFound:
        break; // absent is not an error
    case QKeychain::NoBackendAvailable:
        result.error = QStringLiteral("No keychain is available to keep the password (%1).").arg(job.errorString());
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.error = QStringLiteral("Access to the keychain was denied (%1).").arg(job.errorString());
        break;
    default:
        result.error = QStringLiteral("The keychain failed: %1").arg(job.errorString());
        break;
    }
    if (!result.error.isEmpty())
        qCWarning(lcCredentials) << "keychain" << job.key() << ":" << result.error;
    // Only a read job has text to hand over. An entry that was not found also leaves ok() true, so
    // the job's own error is checked as well; without that, an absent password would come back as
    // a text instead of as no value.
    if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(&job);
        read && result.ok() && job.error() == QKeychain::NoError)
        result.value = read->textData();
    return result;
}

// Runs a keychain job and waits for it. The job never falls back to an insecure store.
CredentialStore::Result runJob(QKeychain::Job& job) {
    // QtKeychain jobs delete themselves after finishing unless told otherwise. This one belongs to
    // the caller's stack and is still read by resultOf below.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back during the wait, so a click cannot start another keychain call
    // inside this one. Timers and network events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return resultOf(job);
}
} // namespace

CredentialStore& CredentialStore::standard() {
    static CredentialStore store;
    return store;
}

void CredentialStore::setServiceName(const QString& serviceName) {
    m_serviceName = serviceName;
}

CredentialStore::Result CredentialStore::readPassword() const {
    return read(SettingsKeys::password);
}

CredentialStore::Result CredentialStore::writePassword(const QString& password) const {
    return write(SettingsKeys::password, password);
}

CredentialStore::Result CredentialStore::removePassword() const {
    return remove(SettingsKeys::password);
}

void CredentialStore::readPasswordLater(QObject* context, std::function<void(const Result&)> done) const {
    readLater(SettingsKeys::password, context, std::move(done));
}

void CredentialStore::readLater(const QString& key, QObject* context, std::function<void(const Result&)> done) const {
    auto* job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // Some back ends finish from within start(); the answer still comes from the event loop.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [context, done = std::move(done)](QKeychain::Job* finished) {
                         // The result is taken out of the job here, because the job deletes itself
                         // after this signal. The queued call is tied to `context` and is dropped
                         // if that is destroyed first.
                         QMetaObject::invokeMethod(
                             context, [done, result = resultOf(*finished)] { done(result); }, Qt::QueuedConnection);
                     });
    job->start();
}

CredentialStore::Result CredentialStore::read(const QString& key) const {
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setKey(key);
    return runJob(job);
}

CredentialStore::Result CredentialStore::write(const QString& key, const QString& value) const {
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setKey(key);
    job.setTextData(value);
    return runJob(job);
}

CredentialStore::Result CredentialStore::remove(const QString& key) const {
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setKey(key);
    return runJob(job);
}
