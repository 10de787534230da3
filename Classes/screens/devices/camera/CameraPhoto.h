#pragma once

#include <QSizeF>
#include <QString>
#include <QVariantMap>

// One camera photo as the photo browser sees it. It is also the browser's photo source, holding
// just itself. Made from the file URL of a cached photo: the bytes go into the browser's shared
// image cache under the same URL with "http://" in place of "file://", so the browser finds the
// photo there and never goes to the network for it.
class CameraPhoto {
public:
    // A file that cannot be read gives a photo without image data and of size zero (the browser
    // shows an empty photo); the empty entry is still stored, so nothing is fetched for it.
    explicit CameraPhoto(const QString& urlString);
    // A camera's photo record: its unsaved bytes when it holds them, else its file.
    explicit CameraPhoto(const QVariantMap& record);

    // The URL of the image for any size version: one image serves them all.
    enum class Version { Thumbnail, Small, Large, Original };
    QString urlForVersion(Version) const { return m_url; }

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size) { m_size = size; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // The source the photo belongs to (not owned): itself.
    CameraPhoto* photoSource() const { return m_photoSource; }
    void setPhotoSource(CameraPhoto* source) { m_photoSource = source; }

    // As a photo source: one photo, always loaded, never loading or outdated; nothing to load,
    // cancel or invalidate, and no observers to tell.
    int numberOfPhotos() const { return 1; }
    int maxPhotoIndex() const { return 0; }
    CameraPhoto* photoAtIndex(int) { return this; }
    bool isLoading() const { return false; }
    bool isLoadingMore() const { return false; }
    bool isOutdated() const { return false; }
    bool isLoaded() const { return true; }
    void load() {}
    void cancel() {}
    void invalidate() {}

    // The key rule: the URL text with its "file://" prefix replaced by "http://".
    static QString cacheUrlForFileUrl(const QString& fileUrl);

private:
    QString m_url;
    QSizeF m_size{0, 0};
    QString m_caption;
    QString m_title;
    int m_index = 0;
    CameraPhoto* m_photoSource = this;
};
