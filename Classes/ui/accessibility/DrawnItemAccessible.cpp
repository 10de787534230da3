/*
 * Implements what painted parts share: position, visibility and the press action come from the
 * owner widget and the subclass hooks rectInOwner(), pressable() and press(). The owner is a
 * guarded pointer checked before use, so an item that outlives its widget answers as invisible and
 * empty. registered() and release() work on an id stored by the caller, where 0 means no item.
 */
#include "ui/accessibility/DrawnItemAccessible.h"

#include <QWindow>

DrawnItemAccessible::DrawnItemAccessible(QWidget* owner)
    : m_owner(owner) {}

QWindow* DrawnItemAccessible::window() const {
    if (!m_owner)
        return nullptr;
    QWidget* top = m_owner->window();
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* DrawnItemAccessible::parent() const {
    return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
}

QRect DrawnItemAccessible::rect() const {
    if (!m_owner)
        return {};
    const QRect local = rectInOwner().toAlignedRect();
    return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State DrawnItemAccessible::state() const {
    QAccessible::State state;
    if (!m_owner || !m_owner->isVisible()) {
        state.invisible = true;
        return state;
    }
    // Tests against the bounding box of the visible region, so an item in a covered gap inside
    // that box still counts as on screen.
    if (!rectInOwner().intersects(QRectF(m_owner->visibleRegion().boundingRect())))
        state.offscreen = true;
    return state;
}

void* DrawnItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // A part that cannot be pressed offers no action interface at all.
    if (type == QAccessible::ActionInterface && pressable())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList DrawnItemAccessible::actionNames() const {
    return pressable() ? QStringList{pressAction()} : QStringList();
}

void DrawnItemAccessible::doAction(const QString& actionName) {
    if (m_owner && pressable() && actionName == pressAction())
        press();
}

QStringList DrawnItemAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

QAccessibleInterface* DrawnItemAccessible::registered(QAccessible::Id& id,
                                                      const std::function<QAccessibleInterface*()>& make) {
    if (id != 0) {
        // Qt may no longer know a stored id; then a new item is made and the id replaced.
        if (auto* known = QAccessible::accessibleInterface(id))
            return known;
    }
    QAccessibleInterface* made = make();
    id = QAccessible::registerAccessibleInterface(made);
    return made;
}

void DrawnItemAccessible::release(QAccessible::Id& id) {
    if (id != 0 && QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
    id = 0;
}
