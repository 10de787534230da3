#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QStringList>

#include "model/Camera.h"
#include "ui/ListSnapshot.h"
#include "ui/TableViewController.h"

class Device;

// A camera's own screen: a "Capture Image" action, then the camera's photos by day, newest day
// first, each row opening the photo alone in the photo browser. Photos that arrive while the
// screen is visible show at once. The photos are grouped by day once per reload (a full cache
// holds thousands), and the screen reloads on what concerns its camera: another device's
// announcements pass it by.
class CameraListViewController : public TableViewController {
    Q_OBJECT
public:
    explicit CameraListViewController(QObject* parent = nullptr);

    std::shared_ptr<Device> device() const { return m_device; }
    void setDevice(const std::shared_ptr<Device>& device);

    // The day texts ("EEEE, MMMM d, yyyy") of the camera's photos, newest day first.
    QStringList dateStrings() const;
    // The photos of one day, newest first.
    PhotoList photosForDateString(const QString& dateString) const;

    void reload() { reloadData(); }
    void favorite();
    void captureImage();

    int numberOfSections() const override;
    int numberOfRowsInSection(int section) const override;
    QString titleForHeaderInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

private:
    // The photos of one day, newest first, under the day's text.
    struct Day {
        QString title;
        PhotoList photos;
    };
    using Days = QList<Day>;

    // The camera's photos (an empty list for a device that is not a camera).
    PhotoList photos() const;
    // The photos grouped by day, newest day first.
    Days groupByDay() const;
    // The days as read at the start of the reload (or since the last announcement).
    const Days& days() const { return m_days.current(); }
    // The photos of one day section (1 and up).
    const PhotoList& photosInSection(int section) const;
    // Whether an announcement with this object may change what the screen shows.
    bool concernsCamera(const void* object) const;

    std::shared_ptr<Device> m_device;
    mutable ListSnapshot<std::function<Days()>> m_days;
};
