/*
 * Makes file faults in forked children and brings the findings back to the parent. Mounts, size
 * limits and signal handlers are set only after the fork, so the test process keeps its own. The
 * two disk and folder runs share one path: runInChild() runs a lambda whose text comes from
 * reportText(), and parseReport() turns what the pipe delivered into a Report. killWriterMidway()
 * forks by itself, because it must examine a child that is stopped and not finished.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ChildProcess {
namespace {
// SIGSTOP cannot be caught or ignored, so the child freezes inside its write with the file still
// open for the parent to look at.
void stopHere(int) {
    raise(SIGSTOP);
}

// The text goes out in a single write because the kernel takes an id map in one write only; a
// partial write counts as failure.
bool writeText(const char* path, const QByteArray& text) {
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, text.constData(), size_t(text.size())) == text.size();
    ::close(descriptor);
    return written;
}

// A mount namespace of the child's own, so that its mounts vanish with it. Root in the machine's
// namespace may unshare it directly; others (and root in some containers) through a user
// namespace in which they are root.
bool enterPrivateMountNamespace() {
    // VELMO_TEST_NO_MOUNT=1 tries the fallbacks on a machine that would allow the mounts.
    if (qEnvironmentVariableIntValue("VELMO_TEST_NO_MOUNT") == 1)
        return false;
    if (::unshare(CLONE_NEWNS) != 0) {
        // The ids are read before unshare(): in a new user namespace without a map they would read
        // as the overflow id.
        const QByteArray uid = QByteArray::number(::getuid());
        const QByteArray gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Without privilege the kernel refuses a gid_map until setgroups is denied, so this comes
        // first.
        writeText("/proc/self/setgroups", "deny");
        // A map of "0 1000 1" makes user 1000 outside appear as root inside, for one id.
        if (!writeText("/proc/self/uid_map", "0 " + uid + " 1") || !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // Marks every mount private, so that what the child mounts later does not spread back to the
    // machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Forks; the child runs `body` and sends back its text through a pipe, then leaves without
// running the parent's exit handlers.
QByteArray runInChild(const std::function<QByteArray()>& body, QString* error) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        *error = QStringLiteral("no pipe");
        return {};
    }
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const QByteArray text = body();
        qsizetype sent = 0;
        // A write to a pipe may take only part of the text, so the loop goes on from what was
        // sent.
        while (sent < text.size()) {
            const ssize_t n = ::write(pipeEnds[1], text.constData() + sent, size_t(text.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray text;
    char buffer[4096];
    ssize_t n = 0;
    // Reading ends when no write end is open, which is why the parent closed its own first. It
    // also comes before waitpid(): a child with more text than the pipe holds would otherwise wait
    // for the parent while the parent waits for it.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, int(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        *error = QStringLiteral("the child did not finish (status %1)").arg(status);
    return text;
}

// The first line is the method, the rest are failures. If the child sent nothing, the method stays
// empty and the error is the only failure.
Report parseReport(const QByteArray& text, const QString& error) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Report report;
    if (!lines.isEmpty())
        report.method = lines.takeFirst();
    report.failures = lines;
    if (!error.isEmpty())
        report.failures.append(error);
    return report;
}

// Line breaks inside a failure become spaces, since parseReport() takes each line for a failure of
// its own.
QByteArray reportText(const QString& method, const QStringList& failures) {
    QStringList lines{method};
    for (const QString& failure : failures)
        lines.append(QString(failure).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return lines.join(QLatin1Char('\n')).toUtf8();
}
} // namespace

Interrupted killWriterMidway(const QString& folder, qint64 limitBytes, const std::function<void()>& write) {
    Interrupted result;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The handler is in place before the limit is lowered; the default action of SIGXFSZ would
        // end the child instead of stopping it.
        struct sigaction action {};
        action.sa_handler = stopHere;
        ::sigaction(SIGXFSZ, &action, nullptr);
        const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    // WUNTRACED lets waitpid() return for a stopped child too. Any other status means the child
    // has already ended, for example because the write stayed below the limit, and there is
    // nothing left to kill.
    if (!WIFSTOPPED(status)) {
        result.error = QStringLiteral("the writer was not stopped mid-write (status %1)").arg(status);
        return result;
    }
    // The unfinished file: the child's open file under the folder (an unnamed temporary file shows
    // as "#inode (deleted)", a named one by its name).
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(child);
    // System is needed for links whose target name does not exist, as with an unnamed temporary
    // file.
    const QStringList entries = QDir(descriptors).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString link = descriptors + QLatin1Char('/') + entry;
        const QString target = QFile::symLinkTarget(link);
        struct stat status {};
        // The added slash keeps "/tmp/ab/x" from matching the folder "/tmp/a". stat() goes through
        // the /proc link to the open file itself, so it works even when the file has no name.
        if (target.startsWith(base + QLatin1Char('/')) && ::stat(QFile::encodeName(link).constData(), &status) == 0) {
            result.partialBytes = status.st_size;
            result.partialName = target.mid(base.size() + 1);
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        result.error = QStringLiteral("the writer did not die of SIGKILL (status %1)").arg(status);
    return result;
}

Report runOnFullDisk(const QString& folder, qint64 capacityBytes, const std::function<void()>& setUp,
                     const std::function<QStringList()>& check) {
    QString error;
    const QByteArray text = runInChild(
        [&] {
            QString method;
            const QByteArray size = "size=" + QByteArray::number(capacityBytes);
            if (enterPrivateMountNamespace() && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                                                        MS_NOSUID | MS_NODEV, size.constData()) == 0) {
                method = QStringLiteral("tmpfs of %1 KiB").arg(capacityBytes / 1024);
                // The new tmpfs is empty and hides what the folder held, so the old files can only
                // be written after the mount.
                setUp();
            } else {
                // Without mount privilege: the old files are written first, then every file stops
                // growing at the capacity.
                method = QStringLiteral("file size limit of %1 KiB (no mount privilege)").arg(capacityBytes / 1024);
                setUp();
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(capacityBytes), rlim_t(capacityBytes)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            return reportText(method, check());
        },
        &error);
    return parseReport(text, error);
}

Report runOnReadOnlyFolder(const QString& folder, const std::function<QStringList()>& check) {
    QString error;
    const QByteArray text = runInChild(
        [&] {
            const QByteArray path = QFile::encodeName(folder);
            // The bind and the read-only flag take two calls, because a first bind mount ignores
            // MS_RDONLY. If any step fails, the report has no failures, and only its method tells
            // that nothing was checked.
            if (!enterPrivateMountNamespace() ||
                ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return reportText(QStringLiteral("not run: no mount privilege for a read-only bind"), {});
            return reportText(QStringLiteral("read-only bind mount"), check());
        },
        &error);
    return parseReport(text, error);
}

} // namespace ChildProcess
