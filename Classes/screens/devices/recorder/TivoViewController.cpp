/*
 * Lists a recorder's top-level entries in one section, asking the recorder for its shows whenever
 * the section needs them. The device is held twice: as a plain Device for the title and the
 * favorite star, and as a Tivo for the listing and the screens opened from it.
 */
#include "screens/devices/recorder/TivoViewController.h"

#include "model/Tivo.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"
#include "screens/devices/recorder/TivoEntryRow.h"

TivoViewController::TivoViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    addSection(listSection(
        QStringLiteral("Recorded Programs"), [this] { return m_recorder ? m_recorder->shows() : ShowList(); },
        &TivoEntryRow::cell, [this](const ShowRecord& entry) { return TivoEntryRow::screen(entry, m_recorder); }));
    reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

void TivoViewController::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
    // The cast gives null for a device that is no Tivo; the section then has no entries, while the
    // title still works.
    m_recorder = std::dynamic_pointer_cast<Tivo>(device);
    setListTitle(device ? device->name() : QString());
}

// Runs the action of the right bar button, where viewWillAppear() has the star installed. Without
// a button or an action it does nothing.
void TivoViewController::favorite() {
    if (rightBarButtonItem() && rightBarButtonItem()->action)
        rightBarButtonItem()->action();
}

void TivoViewController::viewWillAppear(bool animated) {
    ListViewController::viewWillAppear(animated);
    // The star flips the mark; nothing else needs telling (the mark posts its own change).
    FavoriteStar::install(this, m_device, QString());
}
