/*
 * Tells the base class which parts of the bar exist, with the Kind values as keys, and makes an
 * item for a key on request. The order in drawnKeys() is the child order clients see: back, title,
 * right.
 */
#include "ui/accessibility/NavigationBarAccessible.h"

#include "ui/NavigationBar.h"
#include "ui/accessibility/NavigationBarItemAccessible.h"

NavigationBarAccessible::NavigationBarAccessible(NavigationBar* bar)
    : DrawnChildrenAccessible(bar, QAccessible::ToolBar) {}

std::vector<int> NavigationBarAccessible::drawnKeys() const {
    using Kind = NavigationBarItemAccessible::Kind;
    const auto* bar = static_cast<NavigationBar*>(widget());
    std::vector<int> keys;
    // Tests whether a back title is present, not whether it has text; an empty one still yields a
    // back button.
    if (bar->backTitle())
        keys.push_back(int(Kind::Back));
    keys.push_back(int(Kind::Title));
    if (bar->rightItem())
        keys.push_back(int(Kind::Right));
    return keys;
}

QAccessibleInterface* NavigationBarAccessible::makeDrawn(int key) const {
    return new NavigationBarItemAccessible(static_cast<NavigationBar*>(widget()),
                                           NavigationBarItemAccessible::Kind(key));
}

std::optional<int> NavigationBarAccessible::focusedKey() const {
    using Kind = NavigationBarItemAccessible::Kind;
    // Button and Kind are separate enums, so they are mapped case by case; None leaves the bar
    // without a focused part.
    switch (static_cast<NavigationBar*>(widget())->focusedButton()) {
    case NavigationBar::Button::Back:
        return int(Kind::Back);
    case NavigationBar::Button::Right:
        return int(Kind::Right);
    case NavigationBar::Button::None:
        break;
    }
    return std::nullopt;
}
