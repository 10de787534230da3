#include "model/Camera.h"

#include <algorithm>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include "model/ApplicationModel.h"
#include "model/ModelLog.h"
#include "model/PhotoCache.h"
#include "model/ScriptCommand.h"
#include "platform/CacheFile.h"
#include "platform/DateFormatter.h"
#include "platform/DeviceInfo.h"
#include "platform/LogThrottle.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SafeFileName.h"
#include "platform/SettingsStore.h"

namespace {
const QString idKey = QStringLiteral("id");
const QString dateKey = QStringLiteral("date");
const QString urlKey = QStringLiteral("url");
const QString dataKey = QStringLiteral("data");
const QString thumbnailKey = QStringLiteral("uiimage");
const QString thumbnailFailedKey = QStringLiteral("thumbnail_failed");

// The record file: a tag, a format version, then the identifier, the date (when there is one)
// and the image file's URL.
constexpr quint32 recordTag = 0x56435052; // "VCPR"
constexpr quint16 recordVersion = 1;
constexpr qint64 maximumRecordFileBytes = 64 * 1024;

// The clock the answer timeout is read from: a monotonic one, or the tests' own.
Camera::Clock& testClock() {
    static Camera::Clock clock;
    return clock;
}

qint64 clockNow() {
    if (testClock())
        return testClock()();
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

// Images larger than this are not decoded for a thumbnail.
constexpr qint64 maximumThumbnailSourcePixels = 64LL * 1024 * 1024;

// The files of the cache, final names only (their temporaries add "." and six characters).
const QString cacheFileNames = QStringLiteral(".+\\.(?:jpg|data)");

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!CacheFile::write(path, bytes, &error)) {
        qCWarning(lcCamera).noquote() << "cannot write" << path << error;
        return false;
    }
    return true;
}

QByteArray serialise(const PhotoRecord& record) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    const QDateTime date = record.value(dateKey).toDateTime();
    out << recordTag << recordVersion << record.value(idKey).toString() << date.isValid() << date.toUTC()
        << record.value(urlKey).toString();
    return bytes;
}

std::optional<PhotoRecord> restore(const QString& path) {
    const std::optional<QByteArray> bytes = CacheFile::read(path, maximumRecordFileBytes);
    if (!bytes)
        return std::nullopt;
    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 tag = 0;
    quint16 version = 0;
    QString identifier;
    bool hasDate = false;
    QDateTime date;
    QString url;
    in >> tag >> version;
    if (in.status() != QDataStream::Ok || tag != recordTag || version != recordVersion)
        return std::nullopt;
    in >> identifier >> hasDate >> date >> url;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    PhotoRecord record;
    record.insert(idKey, identifier);
    if (hasDate && date.isValid())
        record.insert(dateKey, date);
    record.insert(urlKey, url);
    return record;
}

// A thumbnail `height` points high with the width in proportion, or a null image when the bytes
// are not an image this machine can decode.
QImage thumbnail(QByteArray bytes, int height) {
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maximumThumbnailSourcePixels)
        return {};
    const double scale = double(height) / size.height();
    reader.setScaledSize(QSize(std::max(1, qRound(size.width() * scale)), height));
    return reader.read();
}
} // namespace

void Camera::setClockForTesting(Clock clock) {
    testClock() = std::move(clock);
}

Camera::Camera(const xmlNode* element)
    : Device(element) {
    // Restores the disk cache and asks the site for the photo list.
    photos();
}

Camera::~Camera() = default;

std::shared_ptr<Device> Camera::self() {
    if (std::shared_ptr<Device> owned = weak_from_this().lock())
        return owned;
    // While the camera is being built no one owns it yet; the request only needs its identifier.
    return std::shared_ptr<Device>(std::shared_ptr<Device>(), this);
}

QString Camera::documentsDirectory() {
    return SettingsStore::storageDirectory() + QStringLiteral("/Documents");
}

QString Camera::photoFolder() const {
    // Both folders are the camera's own: a link in either place is removed, not followed.
    const QString cameraFolder = documentsDirectory() + QLatin1Char('/') + folderName();
    const QString path = cameraFolder + QStringLiteral("/camera-images");
    if (!CacheFile::clearFolderPlace(cameraFolder) || !CacheFile::clearFolderPlace(path))
        qCWarning(lcCamera).noquote() << "cannot clear the place of the photo folder" << path;
    return path;
}

QString Camera::photoPath() const {
    const QString path = photoFolder();
    if (!CacheFile::makeFolder(QFileInfo(path).path()) || !CacheFile::makeFolder(path))
        qCWarning(lcCamera).noquote() << "cannot make the photo folder" << path;
    return path;
}

QString Camera::imageFilePath(const QString& photoIdentifier) const {
    return photoFolder() + QLatin1Char('/') + SafeFileName::forIdentifier(photoIdentifier) + QStringLiteral(".jpg");
}

QString Camera::recordFilePath(const QString& photoIdentifier) const {
    return photoFolder() + QLatin1Char('/') + SafeFileName::forIdentifier(photoIdentifier) + QStringLiteral(".data");
}

bool Camera::isCached(const QString& photoIdentifier) const {
    // A link in a file's place is not the photo (it is never read), so the photo is fetched again.
    const auto held = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && !info.isSymLink();
    };
    return held(imageFilePath(photoIdentifier)) && held(recordFilePath(photoIdentifier));
}

QString Camera::folderName() const {
    // Keyed by the account too, so that another account's camera of the same identifier never
    // finds these photos in a later run. A bare address holds no "/": the pair is read back one
    // way only. A camera of no account (made by hand, not reported) keeps the identifier alone.
    const QString account = siteAccount();
    return SafeFileName::forIdentifier(account.isEmpty() ? identifier() : account + QLatin1Char('/') + identifier());
}

const PhotoList& Camera::photos() {
    dropEvictedPhotos();
    if (m_photos.isEmpty()) {
        loadCachedPhotos();
        sortPhotos();
        // Until the first photo is held, every read asks again (a request still waiting is not
        // repeated).
        fetchPhotoList();
    }
    makeThumbnails();
    return m_photos;
}

void Camera::loadCachedPhotos() {
    // The cache counts (and evicts from) what the folders hold before any camera reads them.
    m_seenEvictions = PhotoCache::shared().evictionCount();
    // Read where it is, never made: the folders are made when the first photo is written.
    const QString folder = photoFolder();
    if (!QFileInfo(folder).isDir())
        return;
    CacheFile::removeStaleTemporaries(folder, cacheFileNames);
    // The folder itself only: the camera writes nowhere else, and the cache's limit holds for
    // what it counts.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (files.hasNext()) {
        const QString path = files.next();
        if (files.fileInfo().suffix() != QLatin1String("data"))
            continue;
        std::optional<PhotoRecord> record = restore(path);
        if (!record) {
            qCWarning(lcCamera) << "cannot restore" << path;
            continue;
        }
        // A record is filed under its photo's name; one under another name (copied, or planted)
        // would hold that photo twice and escape its eviction.
        const QString photoIdentifier = record->value(idKey).toString();
        if (files.fileName() != SafeFileName::forIdentifier(photoIdentifier) + QStringLiteral(".data")) {
            qCWarning(lcCamera) << "ignored" << path << "which holds the record of" << photoIdentifier;
            continue;
        }
        // The image is where this camera keeps it, whatever file the record names.
        record->insert(urlKey, QUrl::fromLocalFile(imageFilePath(record->value(idKey).toString())).toString());
        m_photos.append(*record);
        m_thumbnailsDue = true;
        NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated, this);
    }
}

void Camera::dropEvictedPhotos() {
    const PhotoCache& cache = PhotoCache::shared();
    if (cache.evictionCount() == m_seenEvictions)
        return;
    m_seenEvictions = cache.evictionCount();
    const QString folder = folderName();
    // Photos whose bytes are held in memory (they could not be saved) were never on disk.
    const auto before = m_photos.size();
    m_photos.erase(std::remove_if(m_photos.begin(), m_photos.end(),
                                  [&](const PhotoRecord& record) {
                                      return !record.contains(dataKey) &&
                                             !cache.contains(
                                                 folder, SafeFileName::forIdentifier(record.value(idKey).toString()));
                                  }),
                   m_photos.end());
    if (m_photos.size() != before)
        NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated, this);
}

void Camera::makeThumbnails() {
    if (!m_thumbnailsDue)
        return;
    m_thumbnailsDue = false;
    for (PhotoRecord& record : m_photos) {
        if (record.contains(thumbnailKey) || record.contains(thumbnailFailedKey))
            continue;
        const QImage image = thumbnail(imageData(record), thumbnailHeight);
        if (!image.isNull()) {
            record.insert(thumbnailKey, image);
            continue;
        }
        // Decoding a large image that is cut short takes long: a failure is remembered, and the
        // photo's row shows without a thumbnail until the photo arrives again.
        record.insert(thumbnailFailedKey, true);
        // Only photos the camera asked for get here, one at a time: no throttle is needed.
        qCWarning(lcCamera).noquote() << "photo" << LogThrottle::identifier(record.value(idKey).toString()) << "of"
                                      << LogThrottle::identifier(identifier())
                                      << "does not decode: shown without a thumbnail";
    }
}

void Camera::sortPhotos() {
    // Newest first; photos without a date after all dated ones.
    std::stable_sort(m_photos.begin(), m_photos.end(), [](const PhotoRecord& a, const PhotoRecord& b) {
        const QDateTime first = a.value(dateKey).toDateTime();
        const QDateTime second = b.value(dateKey).toDateTime();
        if (!second.isValid())
            return first.isValid();
        return first.isValid() && first > second;
    });
}

void Camera::setPhotoList(const QStringList& identifiers) {
    if (!m_pendingPhotos) {
        m_pendingPhotos = identifiers;
    } else {
        // Membership through a set: a site's list may be huge, and asking the growing list would
        // cost its length for every identifier.
        QSet<QString> pending(m_pendingPhotos->cbegin(), m_pendingPhotos->cend());
        for (const QString& identifier : identifiers) {
            if (pending.contains(identifier))
                continue;
            pending.insert(identifier);
            m_pendingPhotos->append(identifier);
        }
    }
    if (m_pendingPhotos->size() > maximumPendingPhotos)
        *m_pendingPhotos = m_pendingPhotos->mid(m_pendingPhotos->size() - maximumPendingPhotos);
    if (!fetchScheduled() && !m_pendingPhotos->isEmpty())
        scheduleFetch();
}

bool Camera::fetchScheduled() const {
    return m_loadPhotos && m_loadPhotos->isActive();
}

void Camera::scheduleFetch() {
    if (!m_loadPhotos) {
        m_loadPhotos = std::make_unique<QTimer>();
        m_loadPhotos->setSingleShot(true);
        // The pacing is a promise to the site: a coarse timer may fire up to 5% early.
        m_loadPhotos->setTimerType(Qt::PreciseTimer);
        m_loadPhotos->setInterval(fetchIntervalMs);
        QObject::connect(m_loadPhotos.get(), &QTimer::timeout, m_loadPhotos.get(), [this] { fetchNextPhoto(); });
    }
    if (!m_loadPhotos->isActive())
        m_loadPhotos->start();
}

void Camera::fireLoadPhotosTimerForTesting() {
    if (!fetchScheduled())
        return;
    m_loadPhotos->stop();
    fetchNextPhoto();
}

QString Camera::photoRequest(const QString& photoIdentifier) const {
    const QSize screen = DeviceInfo::current().screenSize();
    return ScriptCommand::fetchPhotoForCameraWidthHeight(photoIdentifier, identifier(), screen.width(),
                                                         screen.height());
}

bool Camera::awaitingPhoto() {
    if (m_photoInFlight.isNull())
        return false;
    // The request may wait long behind the user's commands; its answer is due only once it left.
    if (ApplicationModel::siteCommands().isWaitingToLeave(photoRequest(m_photoInFlight), self()))
        m_inFlightSeen = clockNow();
    if (clockNow() - m_inFlightSeen < photoAnswerTimeoutMs)
        return true;
    qCDebug(lcCamera) << "photo" << m_photoInFlight << "of" << identifier() << "did not arrive: asking for the next";
    m_photoInFlight.clear();
    return false;
}

QString Camera::photoInFlight() const {
    return m_photoInFlight;
}

void Camera::fetchNextPhoto() {
    // The one-shot timer has fired (or never ran): nothing is scheduled now.
    if (!m_pendingPhotos || m_pendingPhotos->isEmpty())
        return;
    const QString photo = m_pendingPhotos->constLast();
    if (!isCached(photo)) {
        // One photo at a time: each busy camera would otherwise add a request every 2.5 seconds
        // to a queue that sends two a second.
        if (awaitingPhoto()) {
            scheduleFetch();
            return;
        }
        m_requestedPhotos.removeAll(photo);
        m_requestedPhotos.append(photo);
        while (m_requestedPhotos.size() > maximumPendingPhotos)
            m_requestedPhotos.removeFirst();
        m_photoInFlight = photo;
        m_inFlightSeen = clockNow();
        // The phone's own request: it waits behind the user's commands.
        ApplicationModel::siteCommands().sendCommandForDevice(photoRequest(photo), self(),
                                                              SiteCommandSender::Merge::WithIdenticalWaiting);
    }
    // Not repeated: a photo whose answer never comes is asked for again only when a later list
    // names it again.
    m_pendingPhotos->removeLast();
    if (!m_pendingPhotos->isEmpty())
        scheduleFetch();
}

void Camera::addPhoto(const PhotoRecord& photo) {
    // The answer came (even one refused below): the next photo may be asked for.
    if (photo.value(idKey).toString() == m_photoInFlight)
        m_photoInFlight.clear();
    const QByteArray data = photo.value(dataKey).toByteArray();
    if (data.size() > maximumPhotoBytes) {
        qCWarning(lcCamera).noquote() << "photo" << LogThrottle::identifier(photo.value(idKey).toString()) << "of"
                                      << LogThrottle::identifier(identifier()) << "too large:" << data.size()
                                      << "bytes";
        return;
    }
    PhotoRecord record = photo;
    const QString photoIdentifier = record.value(idKey).toString();
    photoPath(); // the folders, made now that a photo is written
    const QString imagePath = imageFilePath(photoIdentifier);
    // A photo that cannot be saved (a full disk) keeps its bytes in the record: it is still shown
    // for this run.
    const bool saved = writeAtomically(imagePath, data);

    const QDateTime date =
        DateFormatter::forWire(QStringLiteral("yyyy-MM-dd kk:mm:ss z")).parse(record.value(dateKey).toString());
    if (date.isValid())
        record.insert(dateKey, date);
    else
        record.remove(dateKey);
    if (saved)
        record.remove(dataKey);
    else
        record.insert(dataKey, data);
    record.insert(urlKey, QUrl::fromLocalFile(imagePath).toString());

    // One record per photo: the new one (its bytes may differ) replaces the one held, thumbnail
    // and all.
    m_photos.erase(std::remove_if(m_photos.begin(), m_photos.end(),
                                  [&](const PhotoRecord& held) { return held.value(idKey) == photoIdentifier; }),
                   m_photos.end());
    m_photos.append(record);
    m_thumbnailsDue = true;
    sortPhotos();
    m_requestedPhotos.removeAll(photoIdentifier);
    const bool recordSaved = writeAtomically(recordFilePath(photoIdentifier), serialise(record));
    if (saved || recordSaved)
        PhotoCache::shared().stored(folderName(), SafeFileName::forIdentifier(photoIdentifier), date);
    // The limit may have taken older photos of this camera.
    dropEvictedPhotos();

    // Keeps the chain going when a photo arrives while nothing was scheduled.
    if (!fetchScheduled())
        scheduleFetch();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated, this);
}

bool Camera::wantsPhoto(const QString& photoIdentifier) const {
    return m_requestedPhotos.contains(photoIdentifier) ||
           (m_pendingPhotos && m_pendingPhotos->contains(photoIdentifier));
}

void Camera::photoShown(const QString& photoIdentifier) {
    PhotoCache::shared().shown(folderName(), SafeFileName::forIdentifier(photoIdentifier));
}

void Camera::fetchPhotoList() {
    ApplicationModel::siteCommands().sendCommandForDevice(ScriptCommand::fetchPhotoListForCamera(identifier()), self(),
                                                          SiteCommandSender::Merge::WithIdenticalWaiting);
}

void Camera::captureImage() {
    // A user's command: never merged with an earlier one.
    ApplicationModel::siteCommands().sendCommandForDevice(ScriptCommand::captureImageWithCamera(identifier()), self());
}

void Camera::clearPhotos() {
    if (photos().isEmpty())
        return;
    QDir(photoFolder()).removeRecursively();
    PhotoCache::shared().forgetCamera(folderName());
    m_photos.clear();
}

QByteArray Camera::imageData(const PhotoRecord& photo) {
    if (photo.contains(dataKey))
        return photo.value(dataKey).toByteArray();
    return CacheFile::read(QUrl(photo.value(urlKey).toString()).toLocalFile(), maximumPhotoBytes)
        .value_or(QByteArray());
}

QString Camera::description() const {
    // Reading the description reads the photos, as the lists that show it expect.
    const qsizetype count = const_cast<Camera*>(this)->photos().size();
    if (count == 1)
        return QStringLiteral("1 photo");
    return QStringLiteral("%1 photos").arg(count);
}
