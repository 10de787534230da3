/*
 * Describes one part of the navigation bar, with m_kind choosing the name, role, rectangle and
 * press action. Everything is read from the bar at the time of the query, so an item stays correct
 * when the titles or buttons change. The base class supplies visibility and screen mapping, and
 * calls rectInOwner() and press() back on this class.
 */
#include "ui/accessibility/NavigationBarItemAccessible.h"

#include "ui/NavigationBar.h"

NavigationBarItemAccessible::NavigationBarItemAccessible(NavigationBar* bar, Kind kind)
    : DrawnItemAccessible(bar)
    , m_kind(kind) {}

NavigationBar* NavigationBarItemAccessible::bar() const {
    return static_cast<NavigationBar*>(owner());
}

QString NavigationBarItemAccessible::text(QAccessible::Text t) const {
    NavigationBar* navigationBar = bar();
    if (!navigationBar || t != QAccessible::Name)
        return {};
    switch (m_kind) {
    case Kind::Title:
        return navigationBar->title();
    case Kind::Back: {
        // A missing and an empty back title both end up as "Back", so the button is not left
        // without a name.
        const QString back = navigationBar->backTitle().value_or(QString());
        return back.isEmpty() ? QStringLiteral("Back") : back;
    }
    case Kind::Right:
        return navigationBar->rightItem() ? navigationBar->rightItem()->accessibleName() : QString();
    }
    return {};
}

QAccessible::Role NavigationBarItemAccessible::role() const {
    return m_kind == Kind::Title ? QAccessible::StaticText : QAccessible::Button;
}

QAccessible::State NavigationBarItemAccessible::state() const {
    // Starts from the base state, so the visibility flags are kept and the button flags added to
    // them.
    QAccessible::State state = DrawnItemAccessible::state();
    NavigationBar* navigationBar = bar();
    if (m_kind != Kind::Title && navigationBar) {
        state.focusable = true;
        const auto button = m_kind == Kind::Back ? NavigationBar::Button::Back : NavigationBar::Button::Right;
        // Both conditions are needed: the bar may remember a focused button while the keyboard is
        // elsewhere.
        state.focused = navigationBar->hasFocus() && navigationBar->focusedButton() == button;
    }
    if (m_kind == Kind::Right && navigationBar && navigationBar->rightItem()) {
        state.checkable = navigationBar->rightItem()->checkable;
        // A mark counts just on a checkable item; a stale checked flag on a plain button is not
        // reported.
        state.checked = navigationBar->rightItem()->checkable && navigationBar->rightItem()->checked;
    }
    return state;
}

QRectF NavigationBarItemAccessible::rectInOwner() const {
    NavigationBar* navigationBar = bar();
    if (!navigationBar)
        return {};
    switch (m_kind) {
    case Kind::Title: {
        // The title takes the space between the buttons, or up to the bar's edge where one is
        // missing. With a width of 320, a back button ending at 60 and a right button starting at
        // 270, it spans 60 to 270, 210 wide.
        const qreal left = navigationBar->backButtonRect().isEmpty() ? 0 : navigationBar->backButtonRect().right();
        const qreal right = navigationBar->rightButtonRect().isEmpty() ? navigationBar->width()
                                                                       : navigationBar->rightButtonRect().left();
        return QRectF(left, 0, right - left, NavigationBar::height);
    }
    case Kind::Back:
        return navigationBar->backButtonRect();
    case Kind::Right:
        return navigationBar->rightButtonRect();
    }
    return {};
}

void NavigationBarItemAccessible::press() {
    if (NavigationBar* navigationBar = bar()) {
        if (m_kind == Kind::Back)
            navigationBar->pressBackButton();
        else if (m_kind == Kind::Right)
            navigationBar->pressRightButton();
    }
}
