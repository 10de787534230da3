#pragma once

#include <functional>

#include <QByteArray>
#include <QCache>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QObject;

// The photo browser's shared image cache: image bytes by URL text. The browser loads every image
// through it; an image stored here under its URL is served from memory and never fetched. Others
// are fetched over HTTP (redirects followed) and kept for the next time.
class ImageCache {
public:
    // The memory the cache may hold; the least recently used images leave first.
    static constexpr qsizetype maximumBytes = 64 * 1024 * 1024;
    // Larger answers from the network are not taken in.
    static constexpr qint64 maximumImageBytes = 16 * 1024 * 1024;

    static ImageCache& shared();

    void storeData(const QByteArray& data, const QString& url);
    bool contains(const QString& url) const { return m_images.contains(url); }
    // The bytes stored under `url`; empty when none are (or empty ones were).
    QByteArray dataForUrl(const QString& url) const;

    // Hands the image bytes for `url` to `done`: at once when the cache holds them, else once the
    // network answered (empty bytes on failure). `context` going away cancels the call.
    void loadUrl(const QString& url, QObject* context, std::function<void(const QByteArray&)> done);

    void clear() { m_images.clear(); }

private:
    ImageCache();
    QNetworkAccessManager* network();

    QCache<QString, QByteArray> m_images;
    QPointer<QNetworkAccessManager> m_network;
};
