/*
 * Shows one photo by asking the shared image cache for its bytes when the view is built, then
 * decoding them into the photo view once they are handed back.
 */
#include "screens/devices/camera/OnePhotoViewController.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/ImageCache.h"
#include "screens/devices/camera/CameraPhoto.h"
#include "ui/PhotoView.h"

OnePhotoViewController::OnePhotoViewController(std::shared_ptr<CameraPhoto> photo, QObject* parent)
    : ViewController(parent)
    , m_photo(std::move(photo)) {
    setNavigationBarStyle(NavigationBar::Style::Black);
    if (m_photo)
        setTitle(m_photo->title());
}

OnePhotoViewController::~OnePhotoViewController() = default;

PhotoView* OnePhotoViewController::photoView() {
    // Asking for the view first gets it built, since loadView() is what sets m_photoView.
    view();
    return m_photoView;
}

QWidget* OnePhotoViewController::loadView() {
    auto* view = new PhotoView;
    m_photoView = view;
    if (m_photo) {
        ImageCache::shared().loadUrl(m_photo->urlForVersion(CameraPhoto::Version::Large), view,
                                     [this](const QByteArray& data) { showImageData(data); });
    }
    return view;
}

void OnePhotoViewController::showImageData(const QByteArray& data) {
    // The guarded pointer turns null once the widget is destroyed, so late data is dropped.
    if (!m_photoView)
        return;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The dimensions are checked before any decoding: 8192 by 8192 is exactly the limit and still
    // passes.
    const QSize size = reader.size();
    // Unreadable or empty data shows an empty photo.
    if (!size.isValid() || qint64(size.width()) * size.height() > maximumPixels) {
        m_photoView->setImage({});
        return;
    }
    m_photoView->setImage(reader.read());
}
