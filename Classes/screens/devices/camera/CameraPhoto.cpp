/*
 * Builds a photo from a camera record by putting its bytes in the shared image cache under the
 * rewritten URL, where a later load by that URL finds them.
 */
#include "screens/devices/camera/CameraPhoto.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include "model/Camera.h"
#include "platform/ImageCache.h"

QString CameraPhoto::cacheUrlForFileUrl(const QString& fileUrl) {
    QString url = fileUrl;
    return url.replace(QStringLiteral("file://"), QStringLiteral("http://"));
}

CameraPhoto::CameraPhoto(const QString& urlString)
    : CameraPhoto(QVariantMap{{QStringLiteral("url"), urlString}}) {}

CameraPhoto::CameraPhoto(const QVariantMap& record)
    : m_url(cacheUrlForFileUrl(record.value(QStringLiteral("url")).toString())) {
    // The camera's own reading: no larger file than it takes in, never through a link.
    QByteArray bytes = Camera::imageData(record);
    ImageCache::shared().storeData(bytes, m_url);

    // The reader takes the dimensions without decoding the picture; when it finds none, the size
    // stays at zero.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize pixels = reader.size();
    if (pixels.isValid())
        m_size = QSizeF(pixels);
}
