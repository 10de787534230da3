#include "screens/devices/camera/CameraListViewController.h"

#include <QHash>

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

PhotoList CameraListViewController::photos() const {
    const auto camera = std::dynamic_pointer_cast<Camera>(m_device);
    // Reading the photos of a camera that holds none loads its disk cache and asks its site.
    return camera ? camera->photos() : PhotoList();
}

CameraListViewController::Days CameraListViewController::groupByDay() const {
    Days days;
    QHash<QDate, qsizetype> dayIndex;
    const PhotoList all = photos();
    for (const PhotoRecord& photo : all) {
        // Photos go by the phone's local day, the zone the day's text is written in; the text is
        // made once, for the day's first photo (thousands of ICU formats cost more than the list).
        const QDateTime date = photo.value(dateKey).toDateTime();
        const QDate day = date.isValid() ? date.toLocalTime().date() : QDate();
        auto found = dayIndex.constFind(day);
        if (found == dayIndex.constEnd()) {
            found = dayIndex.insert(day, days.size());
            days.append({dayText(photo), {}});
        }
        days[*found].photos.append(photo);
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
    for (const Day& day : days()) {
        if (day.title == dateString)
            return day.photos;
    }
    return {};
}

const PhotoList& CameraListViewController::photosInSection(int section) const {
    static const PhotoList none;
    const Days& all = days();
    return section >= 1 && section <= all.size() ? all.at(section - 1).photos : none;
}

int CameraListViewController::numberOfSections() const {
    // The first question of every reload: the photos are read and grouped again.
    return 1 + int(m_days.reread().size());
}

int CameraListViewController::numberOfRowsInSection(int section) const {
    return section == 0 ? 1 : int(photosInSection(section).size());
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
    const PhotoList& day = photosInSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= day.size())
        return cell;
    const PhotoRecord& photo = day.at(indexPath.row);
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
    const PhotoList day = photosInSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= day.size() || !navigationController())
        return;
    const PhotoRecord& record = day.at(indexPath.row);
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
