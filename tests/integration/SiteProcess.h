#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestService;

// A real velmo-site process signed in to the test service, with the calls it runs recorded
// (--record) so that tests can see exactly what arrived at the site.
class SiteProcess {
public:
    SiteProcess(const TestService& service, const QString& user, const QString& password, const QString& fixture,
                const QStringList& extraArguments = {});
    ~SiteProcess();
    SiteProcess(const SiteProcess&) = delete;
    SiteProcess& operator=(const SiteProcess&) = delete;

    // Starts the site and waits until it has signed in. A stopped site may be started again: it
    // signs in under the same address and keeps recording to the same file.
    bool start();
    // Ends the process, as a site's service that goes down (its connection simply closes).
    void stop();
    QString jid() const { return m_jid; }
    // Every call the site ran so far, oldest first: {"command", "arguments", "from"}.
    QList<QJsonObject> calls() const;
    QList<QJsonObject> callsOf(const QString& command) const;
    QString log() const { return m_log; }
    // Waits until the site's log holds the text (its warnings say what it refused, and whom).
    bool waitForLog(const QString& text, int milliseconds = 20000);

private:
    QProcess m_process;
    QTemporaryDir m_directory;
    QString m_jid;
    QString m_password;
    QStringList m_arguments;
    mutable QString m_log;
};
