/*
 * Describes what is at a path as bytes or names that a test can compare before and after, with
 * marker texts in place of errors.
 */
#include "support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileContents {
QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray snapshot(const QString& path) {
    const QFileInfo info(path);
    // Tested first because isDir() and exists() follow links: a dangling link would otherwise read
    // as "nothing".
    if (info.isSymLink())
        return "link to " + QFile::encodeName(info.symLinkTarget());
    if (info.isDir())
        return "folder of " + entries(path).join(QLatin1Char(' ')).toUtf8();
    if (!info.exists())
        return "nothing";
    return "file of " + bytes(path);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace FileContents
