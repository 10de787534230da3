/*
 * Serves image bytes by URL text from a bounded memory cache and downloads what is missing. A hit
 * calls back before loadUrl returns, a miss from the reply's finished signal. Only finished
 * answers are stored, so two early requests for one URL both reach the network.
 */
#include "platform/ImageCache.h"

#include <algorithm>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/PlatformLog.h"

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache()
    : m_images(int(maximumBytes)) {}

// QCache owns the copy and deletes it on eviction, or at once if it costs more than the whole
// cache may hold.
void ImageCache::storeData(const QByteArray& data, const QString& url) {
    // The cost is the size; an empty entry still counts, so that it is found (and not fetched).
    m_images.insert(url, new QByteArray(data), int(std::max<qsizetype>(1, data.size())));
}

QByteArray ImageCache::dataForUrl(const QString& url) const {
    const QByteArray* data = m_images.object(url);
    return data ? *data : QByteArray();
}

QNetworkAccessManager* ImageCache::network() {
    // Owned by the application object, so it goes before the application does.
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return m_network;
}

void ImageCache::loadUrl(const QString& url, QObject* context, std::function<void(const QByteArray&)> done) {
    if (contains(url)) {
        done(dataForUrl(url));
        return;
    }
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network()->get(request);
    // The reply, not the caller, is the context of the connections below, so a download still
    // fills the cache after its caller is gone.
    QPointer<QObject> receiver = context;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // abort() makes the reply finish with an error, so the handler below reports empty bytes
        // and stores nothing.
        if (received > maximumImageBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url, receiver, done] {
        reply->deleteLater();
        QByteArray data;
        if (reply->error() == QNetworkReply::NoError) {
            data = reply->read(maximumImageBytes);
            storeData(data, url);
        } else {
            qCWarning(lcImageCache) << "cannot load" << url << reply->errorString();
        }
        if (receiver)
            done(data);
    });
}
