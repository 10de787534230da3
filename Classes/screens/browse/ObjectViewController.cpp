/*
 * Puts an action row at the head of an object's screen and runs the derived class's callback when
 * that row is selected.
 */
#include "screens/browse/ObjectViewController.h"

#include <utility>

ObjectViewController::ObjectViewController(const QString& actionDetail, std::function<void()> act, QObject* parent)
    : ListViewController(TableStyle::Grouped, parent)
    , m_act(std::move(act)) {
    // Added first so that it gets the index in actionsSection; sections from a derived constructor
    // follow it.
    addSection(listSection(
        QStringLiteral("Actions"), [this] { return m_present ? QStringList{m_name} : QStringList{}; },
        [actionDetail](const QString& name) {
            TableCell cell = subtitleRow(QStringLiteral("Activate %1").arg(name), actionDetail,
                                         QStringLiteral("snapshot_activate.png"));
            cell.accessory = TableCell::Accessory::None;
            return cell;
        }));
}

void ObjectViewController::showObject(bool present, const QString& name) {
    m_present = present;
    m_name = name;
    setListTitle(name);
    // The reload comes last because the action row is built from the two fields set above.
    reloadData();
}

void ObjectViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // Calling an empty std::function throws, hence the test of m_act.
    if (indexPath.section == actionsSection && indexPath.row == 0 && m_act)
        m_act();
    deselectRowAtIndexPath(indexPath, true);
}
