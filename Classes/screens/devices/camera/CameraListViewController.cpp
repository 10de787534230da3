#include "screens/devices/camera/CameraListViewController.h"

#include "model/ApplicationModel.h"
#include "platform/DateFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"
#include "screens/devices/camera/CameraPhoto.h"
#include "screens/devices/camera/OnePhotoViewController.h"
#include "ui/NavigationController.h"

namespace {
const QString dateKey = QStringLiteral("date");

QString dayText(const PhotoRecord& photo) {
    static const DateFormatter format(QStringLiteral("EEEE, MMMM d, yyyy"));
    return format.format(photo.value(dateKey).toDateTime());
}

QString timeText(const PhotoRecord& photo) {
    static const DateFormatter format(QStringLiteral("h:mm a"));
    return format.format(photo.value(dateKey).toDateTime());
}
} // namespace

CameraListViewController::CameraListViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent)
    , m_days([this] { return groupByDay(); }) {
    observeWhileVisible({NotificationNames::modelUpdated, NotificationNames::viewRefresh},
                        [this](const NotificationCenter::Notification& notification) {
                            if (concernsCamera(notification.object)) {
                                reload();
                            } else if (const auto camera = std::dynamic_pointer_cast<Camera>(m_device)) {
                                // Another camera's photo may have pushed some of this one's out of
                                // the shared cache: reading the photos drops them, and a camera
                                // that drops photos announces it.
                                camera->photos();
                            }
                        });
}

bool CameraListViewController::concernsCamera(const void* object) const {
    // Announcements without an object, and the store's own, may concern any device.
    if (!object || object == static_cast<const void*>(ApplicationModel::sharedModel()))
        return true;
    return m_device && object == static_cast<const void*>(m_device.get());
}

void CameraListViewController::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
}

CameraListViewController::Days CameraListViewController::groupByDay() const {
    Days days;
    const auto camera = std::dynamic_pointer_cast<Camera>(m_device);
    if (!camera)
        return days;
    // The camera's own list, not a copy: a copy held here would make the camera copy its whole
    // list the next time it adds thumbnails.
    const PhotoList& all = camera->photos();
    // Photos go by the phone's local day, the zone the day's text is written in too.
    const auto dayOf = [&all](qsizetype index) {
        const QDateTime date = all.at(index).value(dateKey).toDateTime();
        // Dates read from the wire are in local time already: another conversion costs more
        // than the rest of the reading.
        return !date.isValid() ? QDate() : date.timeSpec() == Qt::LocalTime ? date.date() : date.toLocalTime().date();
    };
    // The camera keeps its photos newest first (undated ones last), so each day is one run of
    // them: its end is found by bisection. A full cache holds thousands of photos over a few
    // dozen days.
    for (qsizetype first = 0; first < all.size();) {
        const QDate day = dayOf(first);
        qsizetype low = first + 1;
        qsizetype high = all.size();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (dayOf(middle) == day)
                low = middle + 1;
            else
                high = middle;
        }
        auto title = m_dayTitles.constFind(day);
        if (title == m_dayTitles.constEnd())
            title = m_dayTitles.insert(day, dayText(all.at(first)));
        days.append({*title, first, low - first});
        first = low;
    }
    return days;
}

QStringList CameraListViewController::dateStrings() const {
    QStringList titles;
    for (const Day& day : days())
        titles.append(day.title);
    return titles;
}

PhotoList CameraListViewController::photosForDateString(const QString& dateString) const {
    PhotoList photos;
    const auto camera = std::dynamic_pointer_cast<Camera>(m_device);
    if (!camera)
        return photos;
    for (const Day& day : days()) {
        if (day.title == dateString)
            photos.append(camera->storedPhotos().mid(day.first, day.count));
    }
    return photos;
}

const PhotoRecord* CameraListViewController::photoAt(const IndexPath& indexPath) const {
    const auto camera = std::dynamic_pointer_cast<Camera>(m_device);
    const Days& all = days();
    if (!camera || indexPath.section < 1 || indexPath.section > all.size())
        return nullptr;
    const Day& day = all.at(indexPath.section - 1);
    const PhotoList& photos = camera->storedPhotos();
    if (indexPath.row < 0 || indexPath.row >= day.count || day.first + indexPath.row >= photos.size())
        return nullptr;
    return &photos.at(day.first + indexPath.row);
}

int CameraListViewController::numberOfSections() const {
    // The first question of every reload: the photos are read and grouped again.
    return 1 + int(m_days.reread().size());
}

int CameraListViewController::numberOfRowsInSection(int section) const {
    if (section == 0)
        return 1;
    const Days& all = days();
    return section <= all.size() ? int(all.at(section - 1).count) : 0;
}

QString CameraListViewController::titleForHeaderInSection(int section) const {
    if (section == 0)
        return QStringLiteral("Camera Actions");
    const Days& all = days();
    return section <= all.size() ? all.at(section - 1).title : QString();
}

TableCell CameraListViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    if (indexPath.section == 0) {
        cell.reuseIdentifier = QStringLiteral("ActionCell");
        cell.text = QStringLiteral("Capture Image");
        cell.detail = QStringLiteral("Records the current image");
        cell.imageName = QStringLiteral("device_type_camera.png");
        return cell;
    }
    cell.reuseIdentifier = QStringLiteral("PhotoCell");
    const PhotoRecord* shown = photoAt(indexPath);
    if (!shown)
        return cell;
    const PhotoRecord& photo = *shown;
    cell.text = timeText(photo);
    cell.image = photo.value(QStringLiteral("uiimage")).value<QImage>();
    cell.detail = m_device ? m_device->site() : QString();
    // Rows are made as they come into view: the photo counts as shown for the cache's limit.
    if (const auto camera = std::dynamic_pointer_cast<Camera>(m_device))
        camera->photoShown(photo.value(QStringLiteral("id")).toString());
    return cell;
}

void CameraListViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        captureImage();
        deselectRowAtIndexPath(indexPath, true);
        return;
    }
    const PhotoRecord* chosen = photoAt(indexPath);
    if (!chosen || !navigationController())
        return;
    // A copy: pushing the photo's screen may start a reload.
    const PhotoRecord record = *chosen;
    if (const auto camera = std::dynamic_pointer_cast<Camera>(m_device))
        camera->photoShown(record.value(QStringLiteral("id")).toString());
    auto photo = std::make_shared<CameraPhoto>(record);
    photo->setTitle(timeText(record));
    navigationController()->pushViewController(new OnePhotoViewController(photo), true);
}

void CameraListViewController::captureImage() {
    if (const auto camera = std::dynamic_pointer_cast<Camera>(m_device))
        camera->captureImage();
}

void CameraListViewController::favorite() {
    if (rightBarButtonItem() && rightBarButtonItem()->action)
        rightBarButtonItem()->action();
}

void CameraListViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (!m_device)
        return;
    setTitle(m_device->name());
    // The star flips the mark; nothing else needs telling (the mark posts its own change).
    FavoriteStar::install(this, m_device, QString());
}
