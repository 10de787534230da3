/*
 * Lists the snapshots of the category in m_category, which the section's callback reads when it is
 * asked, so setCategory() may follow construction.
 */
#include "screens/browse/CategoryViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/SnapshotRow.h"

CategoryViewController::CategoryViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    addSection(listSection(
        {}, [this] { return ApplicationModel::sharedModel()->snapshotsWithCategory(m_category); }, &SnapshotRow::cell,
        &SnapshotRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated});
}

// No reload is requested here, so set the category before the screen is shown.
void CategoryViewController::setCategory(const QString& category) {
    m_category = category;
    setListTitle(category);
}
