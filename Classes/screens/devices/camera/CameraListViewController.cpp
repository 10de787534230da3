#include "screens/devices/camera/CameraListViewController.h"

#include "platform/DateFormatter.h"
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
    : TableViewController(TableStyle::Grouped, parent) {
    observeWhileVisible({NotificationNames::modelUpdated, NotificationNames::viewRefresh}, [this] { reload(); });
}

void CameraListViewController::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
}

PhotoList CameraListViewController::photos() const {
    const auto camera = std::dynamic_pointer_cast<Camera>(m_device);
    // Reading the photos of a camera that holds none loads its disk cache and asks its site.
    return camera ? camera->photos() : PhotoList();
}

QStringList CameraListViewController::dateStrings() const {
    QStringList days;
    const PhotoList all = photos();
    for (const PhotoRecord& photo : all) {
        const QString day = dayText(photo);
        if (!days.contains(day))
            days.append(day);
    }
    return days;
}

PhotoList CameraListViewController::photosForDateString(const QString& dateString) const {
    PhotoList day;
    const PhotoList all = photos();
    for (const PhotoRecord& photo : all) {
        if (dayText(photo) == dateString)
            day.append(photo);
    }
    return day;
}

PhotoList CameraListViewController::photosInSection(int section) const {
    const QStringList days = dateStrings();
    if (section < 1 || section > days.size())
        return {};
    return photosForDateString(days.at(section - 1));
}

int CameraListViewController::numberOfSections() const {
    return 1 + int(dateStrings().size());
}

int CameraListViewController::numberOfRowsInSection(int section) const {
    return section == 0 ? 1 : int(photosInSection(section).size());
}

QString CameraListViewController::titleForHeaderInSection(int section) const {
    if (section == 0)
        return QStringLiteral("Camera Actions");
    const QStringList days = dateStrings();
    return section <= days.size() ? days.at(section - 1) : QString();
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
    const PhotoList day = photosInSection(indexPath.section);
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
