#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Files in a folder the application keeps for itself (the camera's photo cache), where a name
// may have been replaced by a symbolic link since the application wrote it. A link is never
// followed out of the folder: reads refuse it, writes replace the link itself, and a folder that
// is a link is replaced by a real one.
class CacheFile {
public:
    // The bytes of the regular file at `path`, or nothing when it is missing, a symbolic link,
    // not a regular file, larger than `maximumBytes` or unreadable.
    static std::optional<QByteArray> read(const QString& path, qint64 maximumBytes);

    // What readFollowingLink found at a name.
    enum class ReadOutcome {
        Read,    // the whole file
        Missing, // nothing at the name, or a link to nothing: a file that may be created
        Refused, // something that was not read whole: not a regular file, too large, unreadable
    };
    // The bytes of the file at `path`, through a symbolic link at the name (a file the user may keep
    // elsewhere on purpose, such as the address book). Only Read fills `bytes`; Refused says why
    // in `error` (when given). A named pipe in the file's place is refused, not waited on.
    static ReadOutcome readFollowingLink(const QString& path, qint64 maximumBytes, QByteArray* bytes,
                                         QString* error = nullptr);

    // Replaces the file at `path` atomically (QSaveFile: a writer stopped half-way leaves the old
    // file as it was). A symbolic link at `path` is removed first, never written through. On
    // failure the old file is unchanged and `error` (when given) tells why.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    // The same for a file that may be a link on purpose (the address book): QSaveFile replaces
    // the link's target. All the bytes or none: a full disk fails the write.
    static bool saveAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    // Makes sure `path` is a real folder, removing a symbolic link (or file) in its place.
    static bool makeFolder(const QString& path);
    // Removes a symbolic link (or file) standing where a folder belongs, without making the
    // folder; whether `path` is now a real folder or nothing.
    static bool clearFolderPlace(const QString& path);

    // Removes what a writer killed before committing may have left in `folder`: QSaveFile's
    // temporary files, named as the final file plus "." and six letters or digits, for final
    // names matching the regular expression `finalNamePattern`. (Where the file system has
    // unnamed temporary files, a killed writer leaves nothing.) Returns how many it removed.
    static int removeStaleTemporaries(const QString& folder, const QString& finalNamePattern);
};
