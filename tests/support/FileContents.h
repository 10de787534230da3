#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What file-fault tests look at afterwards.
namespace FileContents {
// The file's bytes, or "<unreadable>".
QByteArray bytes(const QString& path);
// What is at the name, to compare before and after: a symbolic link's target, a folder's entries,
// a file's bytes, or nothing.
QByteArray snapshot(const QString& path);
// Every name in the folder (hidden ones too), sorted.
QStringList entries(const QString& folder);
} // namespace FileContents
