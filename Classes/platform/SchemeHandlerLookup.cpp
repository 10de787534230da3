/*
 * Runs xdg-mime once and turns its output, exit code or failure into a single Answer. The
 * constructor connects the process and the timeout, then queues the start. The process's signals,
 * the timer and the syntax check all end in finish(), where m_answered lets only the first one
 * through.
 */
#include "platform/SchemeHandlerLookup.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "platform/PlatformLog.h"

namespace {
// xdg-mime's "operation failed": what its KDE branch answers when no program is registered.
constexpr int xdgMimeOperationFailed = 4;
} // namespace

SchemeHandlerLookup::SchemeHandlerLookup(const QString& scheme, QObject* parent)
    : QObject(parent) {
    static const QRegularExpression schemeSyntax(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    // An empty scheme or one with capitals, such as "MAILTO", is answered Unknown without running
    // anything. m_process and m_timeout then stay null, which is why finish() and the destructor
    // test for it.
    if (!schemeSyntax.match(scheme).hasMatch()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(Answer::Unknown); }, Qt::QueuedConnection);
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash or a kill also ends in finished()
        qCInfo(lcPlatform) << "xdg-mime not available:" << m_process->errorString();
        finish(Answer::Unknown);
    });
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // Output counts before the exit code: any text means a registered program. With no
                // output, codes 0 and 4 mean none is registered, while another code, such as 3,
                // leaves the answer Unknown.
                const QByteArray program = m_process->readAllStandardOutput().trimmed();
                if (status != QProcess::NormalExit)
                    finish(Answer::Unknown);
                else if (!program.isEmpty())
                    finish(Answer::Registered);
                else if (exitCode == 0 || exitCode == xdgMimeOperationFailed)
                    finish(Answer::NotRegistered);
                else
                    finish(Answer::Unknown);
            });
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        qCInfo(lcPlatform) << "xdg-mime gave no answer in" << timeoutMs << "ms";
        finish(Answer::Unknown);
    });
    // Started from the event loop: a program that cannot start fails from within start(), and
    // the answer is to come after the caller has connected to it.
    const QString type = QStringLiteral("x-scheme-handler/") + scheme;
    QMetaObject::invokeMethod(
        this,
        [this, type] {
            // The time limit starts together with the process, so waiting for the event loop does
            // not use it up.
            m_timeout->start(timeoutMs);
            m_process->start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
        },
        Qt::QueuedConnection);
}

SchemeHandlerLookup::~SchemeHandlerLookup() {
    if (m_process) {
        // Disconnected first, because waiting for the killed process can emit finished(), whose
        // handler would call finish() during destruction. The wait lasts at most one second.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

void SchemeHandlerLookup::finish(Answer answer) {
    if (m_answered)
        return;
    m_answered = true;
    if (m_timeout)
        m_timeout->stop();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Reached with a running process after a timeout. The connections are cut so that the kill
        // does not come back here as a finished process.
        m_process->disconnect(this);
        m_process->kill();
    }
    emit answered(answer);
}
