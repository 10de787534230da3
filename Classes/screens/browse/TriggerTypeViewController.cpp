/*
 * Lists the model's triggers of one type through TriggerRow, reading them again at each reload.
 */
#include "screens/browse/TriggerTypeViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/TriggerRow.h"

TriggerTypeViewController::TriggerTypeViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    // The lambda reads m_type when the list is loaded, so the section can be added here before
    // setType has run.
    addSection(listSection(
        {}, [this] { return ApplicationModel::sharedModel()->triggersForType(m_type); }, &TriggerRow::cell,
        &TriggerRow::screen));
    setReloadsOnAppearance(true);
    reloadWhileVisibleOn(
        {NotificationNames::favoritesChanged, NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

// Does not reload the table itself.
void TriggerTypeViewController::setType(const QString& type) {
    m_type = type;
    setListTitle(type);
}
