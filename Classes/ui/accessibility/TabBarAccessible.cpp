/*
 * Exposes the tabs as drawn children, using the tab index as key, so focusedTab() can serve as a
 * key without conversion and the children follow the order of viewControllers().
 */
#include "ui/accessibility/TabBarAccessible.h"

#include "ui/TabBarController.h"
#include "ui/accessibility/TabItemAccessible.h"

TabBarAccessible::TabBarAccessible(TabBarController* tabs)
    : DrawnChildrenAccessible(tabs, QAccessible::PageTabList) {}

std::vector<int> TabBarAccessible::drawnKeys() const {
    const int count = int(static_cast<TabBarController*>(widget())->viewControllers().size());
    std::vector<int> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(i);
    return keys;
}

QAccessibleInterface* TabBarAccessible::makeDrawn(int key) const {
    return new TabItemAccessible(static_cast<TabBarController*>(widget()), key);
}

std::optional<int> TabBarAccessible::focusedKey() const {
    const int tab = static_cast<TabBarController*>(widget())->focusedTab();
    // A negative index means that no tab has the keyboard.
    return tab >= 0 ? std::optional<int>(tab) : std::nullopt;
}
