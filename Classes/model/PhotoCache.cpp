/*
 * Keeps a running total of the photo bytes in the camera folders and deletes the least recently
 * used photos while that total is over the limit. load() builds m_entries from a walk of the disk
 * and lays the times from the index over it; stored() and shown() then update entries, and
 * enforceLimit() evicts in the sequence evictionOrder() gives. m_totalBytes must stay the sum of
 * the entries' bytes, so code that adds, resizes or drops an entry adjusts both. Changes are
 * written to the index after a short delay through changed() and save().
 */
#include "model/PhotoCache.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include "model/ModelLog.h"
#include "platform/CacheFile.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
// The index file: a tag, a format version, the count, then per photo its key, when it was last
// used and when it was taken.
constexpr quint32 indexTag = 0x56504349; // "VPCI"
constexpr quint16 indexVersion = 1;
constexpr qint64 maximumIndexBytes = 32 * 1024 * 1024;
// Tested before any entry is read, so a senseless count is refused at once instead of driving the
// loop in readIndex().
constexpr quint32 maximumIndexEntries = 1000000;
constexpr int saveDelayMs = 2000;

const QString imagesFolderName = QStringLiteral("camera-images");
const QString damagedSuffix = QStringLiteral(".damaged");

std::unique_ptr<PhotoCache>& sharedSlot() {
    static std::unique_ptr<PhotoCache> cache;
    return cache;
}

// The photo files a camera writes, final names only: "<photo>.jpg" and "<photo>.data".
const QRegularExpression& photoFileName() {
    // Both files of a photo give the same captured name, so "a.jpg" and "a.data" share one entry.
    // The whole name must match: "a.jpg.tmp" is passed over, and "a.b.jpg" gives "a.b".
    static const QRegularExpression pattern(QStringLiteral("\\A(.+)\\.(?:jpg|data)\\z"));
    return pattern;
}
} // namespace

PhotoCache& PhotoCache::shared() {
    std::unique_ptr<PhotoCache>& slot = sharedSlot();
    const QString storage = SettingsStore::storageDirectory();
    // Destroying the old cache saves its unsaved changes to its own folder before the new one is
    // built. A reference from an earlier call is dead afterwards, so callers must not hold one
    // across a change of folder.
    if (slot && slot->storageFolder() != storage)
        slot.reset();
    if (!slot) {
        slot = std::make_unique<PhotoCache>(storage);
        static bool savesAtQuit = false;
        if (!savesAtQuit && QCoreApplication::instance()) {
            savesAtQuit = true;
            // Connected once per process. The handler looks the slot up when it runs instead of
            // capturing a cache, since the cache of this moment may have been replaced by then.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
                if (sharedSlot())
                    sharedSlot()->save();
            });
        }
    }
    return *slot;
}

void PhotoCache::resetSharedForTesting() {
    sharedSlot().reset();
}

int PhotoCache::limitMegabytes() {
    const std::optional<QString> text = SettingsStore::standard()->stringForKey(SettingsKeys::photoCacheMegabytes);
    // Stays false for an unset setting as well as for text that is no number, so both give the
    // default of 256. A number out of range is clamped instead: "0" gives 16.
    bool ok = false;
    const int megabytes = text ? text->trimmed().toInt(&ok) : 0;
    if (!ok)
        return defaultLimitMegabytes;
    return std::clamp(megabytes, smallestLimitMegabytes, largestLimitMegabytes);
}

void PhotoCache::setLimitMegabytes(int megabytes) {
    megabytes = std::clamp(megabytes, smallestLimitMegabytes, largestLimitMegabytes);
    SettingsStore::standard()->setStringForKey(QString::number(megabytes), SettingsKeys::photoCacheMegabytes);
    // The setting is stored first because enforceLimit() reads it back, as does load() if shared()
    // has to build the cache here.
    shared().enforceLimit();
}

QList<int> PhotoCache::limitChoicesMegabytes() {
    return {64, 128, 256, 512, 1024, 2048};
}

QString PhotoCache::limitText(int megabytes) {
    // Whole gigabytes alone change the unit: 2048 gives "2 GB", while 1536 stays "1536 MB".
    if (megabytes >= 1024 && megabytes % 1024 == 0)
        return QStringLiteral("%1 GB").arg(megabytes / 1024);
    return QStringLiteral("%1 MB").arg(megabytes);
}

PhotoCache::PhotoCache(const QString& storageFolder)
    : m_storage(storageFolder)
    , m_documents(storageFolder + QStringLiteral("/Documents")) {
    // Needs both folder members set. It also enforces the limit, so constructing a cache can
    // already delete photos.
    load();
}

PhotoCache::~PhotoCache() {
    if (m_saveTimer)
        m_saveTimer->stop();
    // Changes still waiting for the timer would otherwise be lost with the object.
    if (m_dirty)
        save();
}

QString PhotoCache::indexFilePath() const {
    // Beside the documents folder, not in it: a camera's folder may take any name there.
    return m_storage + QStringLiteral("/photo-cache.index");
}

QString PhotoCache::keyOf(const QString& cameraFolder, const QString& photoFile) {
    // Neither part may hold a "/", so the first one in a key is the separator; bytesOnDisk() and
    // evict() split there.
    return cameraFolder + QLatin1Char('/') + photoFile;
}

bool PhotoCache::isPlainName(const QString& name) {
    // A name that passes is a single path component, so joining it to a folder cannot lead out of
    // that folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString PhotoCache::imagesFolder(const QString& cameraFolder) const {
    return m_documents + QLatin1Char('/') + cameraFolder + QLatin1Char('/') + imagesFolderName;
}

qint64 PhotoCache::limitBytes() const {
    // The product needs 64 bits: the largest limit, 65536 MB, is 68719476736 bytes, more than an
    // int holds.
    return qint64(limitMegabytes()) * bytesPerMegabyte;
}

qint64 PhotoCache::now() {
    // Never back in time: a clock set back must not make fresh photos look old.
    m_lastStamp = std::max(m_lastStamp, QDateTime::currentMSecsSinceEpoch());
    return m_lastStamp;
}

void PhotoCache::changed() {
    m_dirty = true;
    // Without an application there is no event loop to fire the timer, so the index is written at
    // once.
    if (!QCoreApplication::instance()) {
        save();
        return;
    }
    if (!m_saveTimer) {
        m_saveTimer = std::make_unique<QTimer>();
        m_saveTimer->setSingleShot(true);
        m_saveTimer->setInterval(saveDelayMs);
        QObject::connect(m_saveTimer.get(), &QTimer::timeout, m_saveTimer.get(), [this] { save(); });
    }
    // A running timer is not restarted: a steady stream of changes still gets saved every two
    // seconds instead of pushing the write back again and again.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

QHash<QString, PhotoCache::Entry> PhotoCache::readIndex() {
    const QString path = indexFilePath();
    const QFileInfo info(path);
    // exists() follows links, so a link to nothing would look like an absent index; the second
    // test lets it be reported and moved aside.
    if (!info.exists() && !info.isSymLink())
        return {};
    QString problem;
    QHash<QString, Entry> entries;
    const std::optional<QByteArray> bytes = CacheFile::read(path, maximumIndexBytes);
    if (!bytes) {
        problem = QStringLiteral("not a regular file that can be read, or larger than %1 bytes").arg(maximumIndexBytes);
    } else {
        QDataStream in(*bytes);
        // Must be the same stream version as in save(), or the fields could be decoded differently
        // from how they were written.
        in.setVersion(QDataStream::Qt_5_15);
        quint32 tag = 0;
        quint16 version = 0;
        quint32 count = 0;
        in >> tag >> version >> count;
        if (in.status() != QDataStream::Ok || tag != indexTag || version != indexVersion ||
            count > maximumIndexEntries) {
            problem = QStringLiteral("not an index of this version");
        } else {
            // The status is tested before each entry, so a short file ends the loop early. What
            // was read until then is discarded, because a problem is reported below.
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                QString key;
                Entry entry;
                in >> key >> entry.lastUsed >> entry.taken;
                entries.insert(key, entry);
            }
            if (in.status() != QDataStream::Ok)
                problem = QStringLiteral("cut short after %1 of %2 photos").arg(entries.size()).arg(count);
            else if (!in.atEnd())
                problem = QStringLiteral("more bytes after its %1 photos").arg(count);
        }
    }
    if (problem.isEmpty())
        return entries;

    // Kept for a look, not read again; the photos themselves are all still counted below.
    const QString aside = path + damagedSuffix;
    // QFile::rename does not overwrite, so an earlier damaged index has to go first.
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    qCWarning(lcCamera).noquote() << "cannot read the photo cache index" << path << "-" << problem << "-"
                                  << (moved ? QStringLiteral("moved to ") + aside
                                            : QStringLiteral("it could not be moved aside either"))
                                  << "- the photos are kept and ordered by their files' dates";
    return {};
}

void PhotoCache::load() {
    const QHash<QString, Entry> remembered = readIndex();
    const QDir documents(m_documents);
    // Links are left out here and below, so that files outside the camera folders are neither
    // counted nor evicted.
    const QFileInfoList cameras = documents.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& camera : cameras) {
        const QFileInfo images(camera.filePath() + QLatin1Char('/') + imagesFolderName);
        if (!images.isDir() || images.isSymLink())
            continue;
        const QFileInfoList files = QDir(images.filePath()).entryInfoList(QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo& file : files) {
            const QRegularExpressionMatch match = photoFileName().match(file.fileName());
            if (!match.hasMatch())
                continue;
            // The first file of a photo creates the entry and the second adds to it: a .jpg of
            // 300000 bytes and a .data of 2000 make 302000, dated by the later of the two.
            Entry& entry = m_entries[keyOf(camera.fileName(), match.captured(1))];
            entry.bytes += file.size();
            entry.lastUsed = std::max(entry.lastUsed, file.lastModified().toMSecsSinceEpoch());
        }
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const auto known = remembered.constFind(it.key());
        // The index supplies times for photos found on disk and nothing else: a key whose files
        // are gone gets no entry. Where it knows the photo, its time replaces the file date, which
        // tells of writing, not of showing.
        if (known != remembered.constEnd()) {
            it->lastUsed = known->lastUsed;
            it->taken = known->taken;
        }
        m_totalBytes += it->bytes;
        // Carries the latest known use into now(), so new stamps do not fall behind those of
        // earlier runs.
        m_lastStamp = std::max(m_lastStamp, it->lastUsed);
    }
    // An index naming other photos than the disk holds is brought up to date.
    if (remembered.size() != m_entries.size())
        m_dirty = true;
    enforceLimit();
}

qint64 PhotoCache::bytesOnDisk(const QString& key) const {
    // Expects a key made by keyOf(). A missing file adds nothing, so a photo with one of its two
    // files is counted by that one.
    const int slash = int(key.indexOf(QLatin1Char('/')));
    const QString folder = imagesFolder(key.left(slash)) + QLatin1Char('/') + key.mid(slash + 1);
    qint64 bytes = 0;
    for (const QString& suffix : {QStringLiteral(".jpg"), QStringLiteral(".data")}) {
        const QFileInfo file(folder + suffix);
        if (file.isFile() && !file.isSymLink())
            bytes += file.size();
    }
    return bytes;
}

void PhotoCache::stored(const QString& cameraFolder, const QString& photoFile, const QDateTime& taken) {
    if (!isPlainName(cameraFolder) || !isPlainName(photoFile))
        return;
    const QString key = keyOf(cameraFolder, photoFile);
    Entry& entry = m_entries[key];
    // The old size comes off before the new one goes on, so a rewritten photo is not counted
    // twice: 300 bytes replaced by 200 lower the total by 100. A new entry starts at 0.
    m_totalBytes -= entry.bytes;
    entry.bytes = bytesOnDisk(key);
    m_totalBytes += entry.bytes;
    entry.lastUsed = now();
    entry.taken = taken.isValid() ? taken.toMSecsSinceEpoch() : 0;
    changed();
    // Passing the key spares the photo just written, even if it alone is over the limit. The
    // reference above must not be used after this, since removals from the hash may invalidate it.
    enforceLimit(key);
}

void PhotoCache::shown(const QString& cameraFolder, const QString& photoFile) {
    const auto entry = m_entries.find(keyOf(cameraFolder, photoFile));
    // An unknown photo gets no entry here, as its size was never counted.
    if (entry == m_entries.end())
        return;
    entry->lastUsed = now();
    changed();
}

void PhotoCache::forgetCamera(const QString& cameraFolder) {
    // The closing slash keeps "Yard" from also matching the photos of "Yard2". The entries are
    // dropped without touching files.
    const QString prefix = cameraFolder + QLatin1Char('/');
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix)) {
            m_totalBytes -= it->bytes;
            // erase() returns the next position, which is why the step forward is in the other
            // branch alone.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    changed();
}

bool PhotoCache::contains(const QString& cameraFolder, const QString& photoFile) const {
    return m_entries.contains(keyOf(cameraFolder, photoFile));
}

QStringList PhotoCache::evictionOrder() const {
    // A sorted copy, so enforceLimit() can remove entries from the hash while it goes through the
    // result.
    std::vector<std::pair<QString, Entry>> order;
    order.reserve(size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order.emplace_back(it.key(), it.value());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second.lastUsed != b.second.lastUsed)
            return a.second.lastUsed < b.second.lastUsed;
        // Photos with equal stamps go by the time taken, where an unknown one, 0, sorts first; the
        // key settles the rest, so the order does not depend on the hash.
        if (a.second.taken != b.second.taken)
            return a.second.taken < b.second.taken;
        return a.first < b.first;
    });
    QStringList keys;
    keys.reserve(int(order.size()));
    for (const auto& entry : order)
        keys.append(entry.first);
    return keys;
}

void PhotoCache::enforceLimit(const QString& keep) {
    const qint64 limit = limitBytes();
    if (m_totalBytes <= limit)
        return;
    int evicted = 0;
    const qint64 before = m_totalBytes;
    for (const QString& key : evictionOrder()) {
        // Checked anew before each photo: with a limit of 100 and a total of 130, two photos of 20
        // go and eviction stops at 90.
        if (m_totalBytes <= limit)
            break;
        // A photo whose files cannot be removed stays counted, and the next one is tried.
        if (key != keep && evict(key))
            ++evicted;
    }
    if (evicted > 0) {
        // Rises by one for a round, however many photos went; it tells that something was evicted,
        // not how much.
        ++m_evictionCount;
        changed();
    }
    qCDebug(lcCamera).noquote() << "photo cache over its limit of" << limit << "bytes: evicted" << evicted << "photos,"
                                << before - m_totalBytes << "bytes";
}

bool PhotoCache::evict(const QString& key) {
    const int slash = int(key.indexOf(QLatin1Char('/')));
    const QString cameraFolder = key.left(slash);
    const QString photoFile = key.mid(slash + 1);
    if (slash < 0 || !isPlainName(cameraFolder) || !isPlainName(photoFile))
        return false;
    // The names are single components: the files are in this camera's images folder, and a link
    // at a name is removed itself, never what it points to.
    const QString base = imagesFolder(cameraFolder) + QLatin1Char('/') + photoFile;
    bool removed = true;
    for (const QString& suffix : {QStringLiteral(".jpg"), QStringLiteral(".data")}) {
        QFile file(base + suffix);
        const QFileInfo info(file.fileName());
        // A file already gone is no failure, so its entry can still be dropped. The link test
        // catches links to nothing, which exists() misses.
        if ((info.exists() || info.isSymLink()) && !file.remove()) {
            qCWarning(lcCamera).noquote() << "cannot evict" << file.fileName() << "-" << file.errorString();
            removed = false;
        }
    }
    if (!removed)
        return false;
    // The size has to be read before the entry is removed; afterwards value() would give an empty
    // entry of 0 bytes.
    m_totalBytes -= m_entries.value(key).bytes;
    m_entries.remove(key);
    return true;
}

bool PhotoCache::save() {
    // This write covers the pending changes, so the delayed one is cancelled.
    if (m_saveTimer)
        m_saveTimer->stop();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << indexTag << indexVersion << quint32(m_entries.size());
    // Sizes are not written, because load() takes them from the files. The field order must match
    // readIndex().
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        out << it.key() << it->lastUsed << it->taken;
    QDir().mkpath(m_storage);
    QString error;
    // On failure m_dirty stays set, so the destructor tries again.
    if (!CacheFile::write(indexFilePath(), bytes, &error)) {
        qCWarning(lcCamera).noquote() << "cannot write" << indexFilePath() << error;
        return false;
    }
    m_dirty = false;
    return true;
}
