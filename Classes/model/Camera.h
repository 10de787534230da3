#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include "model/Device.h"

class QTimer;

// A photo of a camera: "id" (the site's identifier), "date" (point in time; absent when the
// site's text did not parse), "url" (file URL of the cached image), "data" (the image bytes, only
// while they could not be saved) and, once made, "uiimage" (a 44-point-high thumbnail, kept in
// memory only) or "thumbnail_failed" (true: the image did not decode, and is not tried again until
// the photo arrives anew).
using PhotoRecord = QVariantMap;
using PhotoList = QList<PhotoRecord>;

// A camera of a site. The site keeps the photos; the camera asks for their list, fetches the ones
// it does not have, one every 2.5 seconds from the newest back, and keeps the photos it received
// on disk, so that the next start shows them at once. It takes in only photos it asked for: those
// named by a photo list of this run (pending, or requested and not yet received). A photo that
// arrives again replaces the one held under its identifier.
//
// The disk cache is <documents>/<camera>/camera-images/ with "<photo>.jpg" (the bytes as received)
// and "<photo>.data" (the record) per photo; <camera> names the account of the camera's site and
// the camera's identifier ("<account>/<camera>" as one SafeFileName), and the folders are made
// when the first photo is written. Camera and photo identifiers come from sites: they
// become file names through SafeFileName, so an ordinary identifier keeps its name (A17.jpg) and
// nothing a site sends can name a file outside the camera's folder. Links planted in the folder are
// not followed (CacheFile), and what a writer killed mid-way left is removed on the next start.
// All cameras' caches together stay under a limit (PhotoCache), which evicts the photos shown
// least recently; a camera drops the records of evicted photos at its next read.
class Camera : public Device {
public:
    // At most this many photos wait to be fetched; the newest are kept.
    static constexpr int maximumPendingPhotos = 50;
    static constexpr int fetchIntervalMs = 2500;
    // A camera asks for one photo at a time: the next waits until the last one arrived, or until
    // this long after its request left the queue (an answer lost on the way does not stop the
    // camera for good).
    static constexpr qint64 photoAnswerTimeoutMs = 30000;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    // Test support: the clock the answer timeout is read from (a monotonic one when unset).
    static void setClockForTesting(Clock clock);
    // Photos larger than this are not taken in (a screen-sized photo is a few hundred kilobytes).
    static constexpr qsizetype maximumPhotoBytes = 8 * 1024 * 1024;
    static constexpr int thumbnailHeight = 44;

    explicit Camera(const xmlNode* element);
    ~Camera() override;

    // The photos, newest first. The first read (and every read while there are none) restores the
    // disk cache and asks the site for the photo list; records without a thumbnail get one made.
    const PhotoList& photos();
    // The photos as held, without loading or asking for anything.
    const PhotoList& storedPhotos() const { return m_photos; }

    // A photo list from the site: merged into the identifiers still to fetch.
    void setPhotoList(const QStringList& identifiers);
    // Whether the camera asked for the photo: a photo list of this run named it, and it is still
    // pending or was requested and has not arrived since. Reports of other photos are dropped.
    bool wantsPhoto(const QString& photoIdentifier) const;
    // A photo from the site: "id", "date" (text, "yyyy-MM-dd kk:mm:ss z") and "data" (the bytes).
    // It replaces a photo held under the same identifier.
    void addPhoto(const PhotoRecord& photo);
    // A screen showed the photo (its row, or the photo itself): it is evicted after those shown
    // since.
    void photoShown(const QString& photoIdentifier);
    void fetchPhotoList();
    // The pacing timer's action: fetches the newest identifier still pending, unless cached.
    void fetchNextPhoto();
    // Asks the camera to take a photo now.
    void captureImage();
    // Deletes the disk cache and forgets the photos (when there are any).
    void clearPhotos();
    // The camera's cache folder, created when missing (a photo is about to be written).
    QString photoPath() const;

    // The photo asked for last and not yet received nor given up on (null when none is).
    QString photoInFlight() const;

    // Identifiers still to fetch, oldest first; none before the first photo list.
    const std::optional<QStringList>& pendingPhotos() const { return m_pendingPhotos; }
    bool fetchScheduled() const;
    // Test support: the pacing timer (null until first scheduled), and firing it without the wait.
    const QTimer* loadPhotosTimer() const { return m_loadPhotos.get(); }
    void fireLoadPhotosTimerForTesting();

    // The files of one photo in the cache folder.
    QString imageFilePath(const QString& photoIdentifier) const;
    QString recordFilePath(const QString& photoIdentifier) const;
    bool isCached(const QString& photoIdentifier) const;
    // The image bytes of a photo: the unsaved ones it holds, else its cached file (empty when
    // that cannot be read, or is a link).
    static QByteArray imageData(const PhotoRecord& photo);

    // The documents folder every camera's cache lives in.
    static QString documentsDirectory();

    QString type() const override { return QStringLiteral("Camera"); }
    // "1 photo", "%d photos". Reads the photos (and so may ask the site for the list).
    QString description() const override;

private:
    void scheduleFetch();
    // Whether the photo asked for last is still awaited: its request waits in the queue, or left
    // it less than photoAnswerTimeoutMs ago.
    bool awaitingPhoto();
    QString photoRequest(const QString& photoIdentifier) const;
    void loadCachedPhotos();
    // Drops the records whose files the cache evicted since the last look.
    void dropEvictedPhotos();
    void makeThumbnails();
    void sortPhotos();
    // The folder of the camera's photos in the documents folder (a single name, SafeFileName).
    QString folderName() const;
    // photoPath() without making it: what the camera reads.
    QString photoFolder() const;
    std::shared_ptr<Device> self();

    PhotoList m_photos;
    std::optional<QStringList> m_pendingPhotos;
    // Photos requested and not yet received, oldest first; at most maximumPendingPhotos.
    QStringList m_requestedPhotos;
    // The photo asked for last and not yet received; when it was last seen waiting in the queue (or
    // asked for).
    QString m_photoInFlight;
    qint64 m_inFlightSeen = 0;
    std::unique_ptr<QTimer> m_loadPhotos;
    quint64 m_seenEvictions = 0;
    // A record came in since thumbnails were last made (the lists read the photos at every reload).
    bool m_thumbnailsDue = false;
};
