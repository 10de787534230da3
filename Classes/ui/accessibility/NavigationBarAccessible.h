#pragma once

#include "ui/accessibility/DrawnChildrenAccessible.h"

class NavigationBar;

// The navigation bar for assistive tools: a tool bar holding its title, back and right buttons.
class NavigationBarAccessible : public DrawnChildrenAccessible {
public:
    explicit NavigationBarAccessible(NavigationBar* bar);

protected:
    std::vector<int> drawnKeys() const override;
    QAccessibleInterface* makeDrawn(int key) const override;
    std::optional<int> focusedKey() const override;
};
