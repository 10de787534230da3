#pragma once

#include <memory>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTimer;

// The bound on the photos all cameras keep on disk together. Each camera writes its own folder
// (<documents>/<camera>/camera-images, see Camera); this class counts what those folders hold and,
// while the total is over the limit (the "photo_cache_megabytes" setting, 256 MB by default),
// deletes the photo used least recently: the one shown longest ago, a photo never shown counting
// from its arrival. Among photos used at the same moment the oldest photo goes first.
//
// What it counts is what it finds on disk: at first use it walks the camera folders, so files it
// never heard of (a run that ended before its index was saved, an older version's unbounded cache)
// are counted and evicted like the others. The index (<settings folder>/photo-cache.index) only
// remembers when each photo was last used; an index that cannot be read is moved aside to
// "photo-cache.index.damaged" with a log line, and the order is taken from the files' dates.
//
// It deletes only files it found in, or was told of in, a camera's images folder, by names that
// hold no "/": the names come from the folder listing or from SafeFileName, never from the index
// or from a site.
class PhotoCache {
public:
    static constexpr int defaultLimitMegabytes = 256;
    // Two of the largest photos a camera takes in, so the photo just received always fits.
    static constexpr int smallestLimitMegabytes = 16;
    static constexpr int largestLimitMegabytes = 64 * 1024;
    // One megabyte here is 2^20 bytes.
    static constexpr qint64 bytesPerMegabyte = 1024 * 1024;

    // The cache of the settings folder in use (a new one after the folder changed).
    static PhotoCache& shared();
    // Saves the shared cache's index and drops it: the next shared() walks the disk again, as a
    // new start would.
    static void resetSharedForTesting();

    // The limit the settings choose, within the bounds above; the default when unset or unreadable.
    static int limitMegabytes();
    // Stores the setting and evicts at once down to it.
    static void setLimitMegabytes(int megabytes);
    // The values the settings screen offers.
    static QList<int> limitChoicesMegabytes();
    // "64 MB", "1 GB".
    static QString limitText(int megabytes);

    explicit PhotoCache(const QString& storageFolder);
    ~PhotoCache();
    PhotoCache(const PhotoCache&) = delete;
    PhotoCache& operator=(const PhotoCache&) = delete;

    QString storageFolder() const { return m_storage; }
    QString indexFilePath() const;

    // A camera wrote (or rewrote) a photo's files; `cameraFolder` and `photoFile` are the folder
    // and file base names (SafeFileName). Counts them as used now, then evicts other photos while
    // the total is over the limit.
    void stored(const QString& cameraFolder, const QString& photoFile, const QDateTime& taken);
    // The photo was shown: it is used now.
    void shown(const QString& cameraFolder, const QString& photoFile);
    // The camera deleted its folder.
    void forgetCamera(const QString& cameraFolder);
    // Evicts while over the limit, never the photo `keep` ("<camera folder>/<photo file>").
    void enforceLimit(const QString& keep = QString());

    bool contains(const QString& cameraFolder, const QString& photoFile) const;
    qint64 totalBytes() const { return m_totalBytes; }
    qint64 limitBytes() const;
    // Counts evictions: a camera that saw another count drops the records whose files went.
    quint64 evictionCount() const { return m_evictionCount; }
    // The photos ("<camera folder>/<photo file>"), the next to be evicted first.
    QStringList evictionOrder() const;

    // Writes the index now (it is otherwise written two seconds after a change, and when the
    // application quits).
    bool save();

private:
    struct Entry {
        qint64 bytes = 0;
        qint64 lastUsed = 0; // ms since the epoch
        qint64 taken = 0;    // ms since the epoch; 0 when unknown
    };
    static QString keyOf(const QString& cameraFolder, const QString& photoFile);
    static bool isPlainName(const QString& name);
    QString imagesFolder(const QString& cameraFolder) const;
    void load();
    QHash<QString, Entry> readIndex();
    qint64 bytesOnDisk(const QString& key) const;
    bool evict(const QString& key);
    qint64 now();
    void changed();

    QString m_storage;
    QString m_documents;
    QHash<QString, Entry> m_entries;
    qint64 m_totalBytes = 0;
    qint64 m_lastStamp = 0;
    quint64 m_evictionCount = 0;
    bool m_dirty = false;
    std::unique_ptr<QTimer> m_saveTimer;
};
