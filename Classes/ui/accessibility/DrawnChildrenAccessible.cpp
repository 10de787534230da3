/*
 * Presents a widget's children as one index range: real child widgets first, then the parts a
 * subclass draws and identifies by key. The interface of a part is made through makeDrawn() on
 * first request and its id kept in m_drawn, so lookup by index, hit test and focus all lead to the
 * same object for a key. The keys are fetched anew for each query, since positions shift as parts
 * come and go.
 */
#include "ui/accessibility/DrawnChildrenAccessible.h"

#include <algorithm>

#include "ui/accessibility/DrawnItemAccessible.h"

DrawnChildrenAccessible::DrawnChildrenAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

DrawnChildrenAccessible::~DrawnChildrenAccessible() {
    for (auto& [key, id] : m_drawn)
        DrawnItemAccessible::release(id);
}

int DrawnChildrenAccessible::childCount() const {
    return QAccessibleWidget::childCount() + int(drawnKeys().size());
}

QAccessibleInterface* DrawnChildrenAccessible::child(int index) const {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    const auto keys = drawnKeys();
    if (index - widgets >= int(keys.size()))
        return nullptr;
    // With two child widgets, index 3 is the second key. For a new key m_drawn[key] inserts 0,
    // which registered() takes as not made yet.
    const int key = keys[size_t(index - widgets)];
    return DrawnItemAccessible::registered(m_drawn[key], [this, key] { return makeDrawn(key); });
}

int DrawnChildrenAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Drawn parts return a null object(), so an interface with an object is looked up among the
    // widgets.
    if (child && child->object())
        return QAccessibleWidget::indexOfChild(child);
    const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
    const auto keys = drawnKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto known = m_drawn.find(keys[i]);
        if (known != m_drawn.end() && known->second == id)
            return QAccessibleWidget::childCount() + int(i);
    }
    return -1;
}

QAccessibleInterface* DrawnChildrenAccessible::childAt(int x, int y) const {
    const int count = childCount();
    // Drawn parts are tried first and win where they overlap a child widget.
    for (int i = QAccessibleWidget::childCount(); i < count; ++i) {
        QAccessibleInterface* part = child(i);
        if (part && part->rect().contains(x, y))
            return part;
    }
    return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface* DrawnChildrenAccessible::focusChild() const {
    const std::optional<int> key = widget()->hasFocus() ? focusedKey() : std::nullopt;
    if (!key)
        return QAccessibleWidget::focusChild();
    const auto keys = drawnKeys();
    const auto at = std::find(keys.begin(), keys.end(), *key);
    if (at == keys.end())
        return nullptr;
    return child(QAccessibleWidget::childCount() + int(at - keys.begin()));
}

void DrawnChildrenAccessible::announceFocus(QWidget* widget) {
    if (!widget->hasFocus())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* focused = iface ? iface->focusChild() : nullptr;
    if (!focused || focused == iface)
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    // A part has no QObject to send the event for, so the event names the widget and the part's
    // child index.
    event.setChild(iface->indexOfChild(focused));
    QAccessible::updateAccessibility(&event);
}
