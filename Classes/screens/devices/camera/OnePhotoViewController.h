#pragma once

#include <memory>

#include <QPointer>

#include "ui/ViewController.h"

class CameraPhoto;
class PhotoView;

// The photo browser's single-photo screen: one photo, full size, fitted to the screen, under the
// black navigation bar with the photo's title. The image comes by the photo's URL through the
// shared image cache. There is no toolbar: no previous, next or other buttons.
class OnePhotoViewController : public ViewController {
    Q_OBJECT
public:
    // Images larger than this many pixels are not decoded.
    static constexpr qint64 maximumPixels = 64LL * 1024 * 1024;

    explicit OnePhotoViewController(std::shared_ptr<CameraPhoto> photo, QObject* parent = nullptr);
    ~OnePhotoViewController() override;

    CameraPhoto* photo() const { return m_photo.get(); }
    PhotoView* photoView();
    // The screen shows no toolbar.
    bool hasToolbar() const { return false; }

protected:
    QWidget* loadView() override;

private:
    void showImageData(const QByteArray& data);

    std::shared_ptr<CameraPhoto> m_photo;
    QPointer<PhotoView> m_photoView;
};
