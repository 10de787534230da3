#include "platform/CacheFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

std::optional<QByteArray> CacheFile::read(const QString& path, qint64 maximumBytes) {
    // O_NOFOLLOW: a link planted at the name fails to open instead of being read through.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumBytes) {
        ::close(descriptor);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Read one byte beyond the limit, in case the file grew since it was measured.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

CacheFile::ReadOutcome CacheFile::readFollowingLink(const QString& path, qint64 maximumBytes, QByteArray* bytes,
                                                    QString* error) {
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return ReadOutcome::Refused;
    };
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int reason = errno;
        return reason == ENOENT ? ReadOutcome::Missing : refuse(QString::fromLocal8Bit(std::strerror(reason)));
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refuse(file.errorString());
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (status.st_size > maximumBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maximumBytes));
    // One byte beyond the measured size shows a file that grew while it was read.
    QByteArray read = file.read(status.st_size + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    if (read.size() != status.st_size)
        return refuse(QStringLiteral("changed while it was read"));
    *bytes = read;
    return ReadOutcome::Read;
}

bool CacheFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to the target of a link at its name; the link goes, and the new file takes
    // its place in the folder.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("cannot remove the link in the file's place");
        return false;
    }
    return saveAtomically(path, bytes, error);
}

bool CacheFile::saveAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    qint64 written = 0;
    if (file.open(QIODevice::WriteOnly)) {
        // A short write (a full disk, a file size limit) is no error to QSaveFile, whose commit()
        // would then save a cut file: writing the rest again makes it one, with its reason.
        while (written < bytes.size()) {
            const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
            if (count <= 0)
                break;
            written += count;
        }
        if (written == bytes.size() && file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    // Nothing is committed: the temporary file is thrown away.
    file.cancelWriting();
    return false;
}

bool CacheFile::clearFolderPlace(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    return true;
}

bool CacheFile::makeFolder(const QString& path) {
    if (!clearFolderPlace(path))
        return false;
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

int CacheFile::removeStaleTemporaries(const QString& folder, const QString& finalNamePattern) {
    const QRegularExpression temporary(QStringLiteral("\\A(?:%1)\\.[A-Za-z0-9]{6}\\z").arg(finalNamePattern));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (temporary.match(name).hasMatch() && QFile::remove(folder + QLatin1Char('/') + name))
            ++removed;
    }
    return removed;
}
