#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// File faults made real in a forked copy of the test process: a writer killed half-way through,
// a disk that is full, a folder that cannot be written. The child runs the real classes; what it
// finds goes back to the parent as text, since a failed expectation in a child would go unseen.
namespace ChildProcess {

// How a writer was stopped: the size of its unfinished file when it was stopped, and whether it
// then died of SIGKILL.
struct Interrupted {
    QString error;            // empty when the writer stopped and was killed as planned
    qint64 partialBytes = -1; // size of the file it had open under the folder when stopped
    QString partialName;      // that file's name as the process table shows it
};

// Runs `write` in a child whose file size limit is `limitBytes`: the write that crosses it raises
// SIGXFSZ, on which the child stops itself. The parent looks at the file the child has open under
// `folder`, then kills the child with SIGKILL — mid-write, before anything could be committed.
Interrupted killWriterMidway(const QString& folder, qint64 limitBytes, const std::function<void()>& write);

// What a child run reported: how the fault was made, and the failures the child found.
struct Report {
    QString method;
    QStringList failures;
};

// Runs `setUp`, then `check`, in a child in which the folder `folder` is a full disk of
// `capacityBytes`: a tmpfs of that size mounted on it in a private mount namespace when the
// machine allows it, else (no mount privilege, as in many containers) a file size limit of that
// size with SIGXFSZ ignored, so that a larger write fails for real with EFBIG (VELMO_TEST_NO_MOUNT=1
// in the environment chooses that way here too). `setUp` writes
// what must survive; `check` makes the write that must fail and returns what went wrong.
Report runOnFullDisk(const QString& folder, qint64 capacityBytes, const std::function<void()>& setUp,
                     const std::function<QStringList()>& check);

// Runs `check` in a child in which `folder` is bound read-only onto itself (a private mount
// namespace), so that writes fail with EROFS even for root. Without mount privilege the method
// says so and `check` is not run.
Report runOnReadOnlyFolder(const QString& folder, const std::function<QStringList()>& check);

} // namespace ChildProcess
