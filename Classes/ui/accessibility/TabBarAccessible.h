#pragma once

#include "ui/accessibility/DrawnChildrenAccessible.h"

class TabBarController;

// The window's tab bar for assistive tools: its navigation stacks, then one page tab per tab.
class TabBarAccessible : public DrawnChildrenAccessible {
public:
    explicit TabBarAccessible(TabBarController* tabs);

protected:
    std::vector<int> drawnKeys() const override;
    QAccessibleInterface* makeDrawn(int key) const override;
    std::optional<int> focusedKey() const override;
};
