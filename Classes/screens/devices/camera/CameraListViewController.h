#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QHash>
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
    // A day of photos: a run of the camera's photos (which it keeps newest first) under the day's
    // text, newest day first.
    struct Day {
        QString title;
        qsizetype first = 0;
        qsizetype count = 0;
    };
    using Days = QList<Day>;

    // The camera's photos read afresh (which may restore them from the disk cache and ask the
    // site for their list) and grouped by day.
    Days groupByDay() const;
    // The days as read at the start of the reload (or since the last announcement: every change
    // of the camera's photos is announced).
    const Days& days() const { return m_days.current(); }
    // The photo of a row of a day section (section 1 and up), or nullptr.
    const PhotoRecord* photoAt(const IndexPath& indexPath) const;
    // Whether an announcement with this object may change what the screen shows.
    bool concernsCamera(const void* object) const;

    std::shared_ptr<Device> m_device;
    mutable ListSnapshot<std::function<Days()>> m_days;
    // The text of each day met, kept for the life of the screen: writing one costs more than
    // grouping a hundred photos.
    mutable QHash<QDate, QString> m_dayTitles;
};
