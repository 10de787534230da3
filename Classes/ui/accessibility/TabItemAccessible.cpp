/*
 * Describes one tab by its index in the tab bar controller and reads title, selection and focus
 * from there at each query. Pressing it selects the tab through setSelectedIndex().
 */
#include "ui/accessibility/TabItemAccessible.h"

#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

TabItemAccessible::TabItemAccessible(TabBarController* tabs, int index)
    : DrawnItemAccessible(tabs)
    , m_index(index) {}

TabBarController* TabItemAccessible::tabs() const {
    return static_cast<TabBarController*>(owner());
}

QString TabItemAccessible::text(QAccessible::Text t) const {
    TabBarController* bar = tabs();
    // The item may outlive its tab, so the index is checked before at() is called; with two tabs
    // left, index 2 gives an empty name.
    if (!bar || t != QAccessible::Name || m_index >= bar->viewControllers().size())
        return {};
    return bar->viewControllers().at(m_index)->tabTitle();
}

QAccessible::State TabItemAccessible::state() const {
    QAccessible::State state = DrawnItemAccessible::state();
    state.selectable = true;
    state.focusable = true;
    // Focus and selection are independent: the keyboard can be on one tab while another is
    // selected.
    state.focused = tabs() && tabs()->hasFocus() && tabs()->focusedTab() == m_index;
    state.selected = tabs() && tabs()->selectedIndex() == m_index;
    return state;
}

QRectF TabItemAccessible::rectInOwner() const {
    return tabs() ? QRectF(tabs()->tabRect(m_index)) : QRectF();
}

void TabItemAccessible::press() {
    if (TabBarController* bar = tabs())
        bar->setSelectedIndex(m_index);
}
