/*
 * Runs the site executable as a child process and gathers what it prints and records. The
 * constructor only prepares the arguments; start() launches the process, hands over the password
 * and waits for the sign-in line, and stop(), which the destructor also calls, ends it. Output
 * goes into one log that carries on across restarts, while calls are read afresh from a file in
 * the temporary directory.
 */
#include "SiteProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "TestService.h"

SiteProcess::SiteProcess(const TestService& service, const QString& user, const QString& password,
                         const QString& fixture, const QStringList& extraArguments)
    : m_jid(QStringLiteral("%1@%2/site").arg(user, service.domain))
    , m_password(password) {
    m_arguments = QStringList{QStringLiteral("--fixture"),
                              fixture,
                              QStringLiteral("--jid"),
                              m_jid,
                              QStringLiteral("--host"),
                              QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"),
                              QString::number(service.port),
                              QStringLiteral("--ca-file"),
                              service.caFile,
                              QStringLiteral("--password-stdin"),
                              QStringLiteral("--record"),
                              m_directory.filePath(QStringLiteral("calls.jsonl"))} +
                  extraArguments;
    // Error output joins standard output, so one readAll() picks up both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

SiteProcess::~SiteProcess() {
    stop();
}

void SiteProcess::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Read after the wait, so that the last output before the exit reaches the log too.
        m_log += QString::fromUtf8(m_process.readAll());
    }
}

bool SiteProcess::start() {
    // The log keeps earlier runs: if they left 300 characters, the search starts at 300 and can't
    // mistake an old sign-in line for a new one.
    const qsizetype thisRun = m_log.size();
    m_process.start(QStringLiteral(VELMO_SITE_EXECUTABLE), m_arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    m_process.write(m_password.toUtf8() + '\n');
    m_process.closeWriteChannel();
    // An early exit also ends the wait, rather than using up the 20 seconds; the state check below
    // then turns it into false.
    const bool signedIn = QTest::qWaitFor(
        [this, thisRun] {
            m_log += QString::fromUtf8(m_process.readAll());
            return m_log.indexOf(QLatin1String("signed in as"), thisRun) >= 0 ||
                   m_process.state() == QProcess::NotRunning;
        },
        20000);
    return signedIn && m_process.state() == QProcess::Running;
}

QList<QJsonObject> SiteProcess::calls() const {
    QList<QJsonObject> result;
    QFile file(m_directory.filePath(QStringLiteral("calls.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

QList<QJsonObject> SiteProcess::callsOf(const QString& command) const {
    QList<QJsonObject> result;
    for (const QJsonObject& call : calls())
        if (call.value(QStringLiteral("command")).toString() == command)
            result.append(call);
    return result;
}

// Searches the whole log, so text from before this call, even from an earlier run, counts at once.
bool SiteProcess::waitForLog(const QString& text, int milliseconds) {
    return QTest::qWaitFor(
        [&] {
            m_log += QString::fromUtf8(m_process.readAll());
            return m_log.contains(text);
        },
        milliseconds);
}
