#include "screens/CameraPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include "model/Camera.h"
#include "platform/ImageCache.h"

QString CameraPhoto::cacheUrlForFileUrl(const QString& fileUrl) {
    QString url = fileUrl;
    return url.replace(QStringLiteral("file://"), QStringLiteral("http://"));
}

CameraPhoto::CameraPhoto(const QString& urlString)
    : m_url(cacheUrlForFileUrl(urlString)) {
    QByteArray bytes;
    QFile file(QUrl(urlString).toLocalFile());
    // The camera takes in no larger photo; anything bigger in its folder was not put there by it.
    if (file.size() <= Camera::maximumPhotoBytes && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    ImageCache::shared().storeData(bytes, m_url);

    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize pixels = reader.size();
    if (pixels.isValid())
        m_size = QSizeF(pixels);
}
