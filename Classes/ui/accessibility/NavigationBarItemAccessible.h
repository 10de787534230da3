#pragma once

#include "ui/accessibility/DrawnItemAccessible.h"

class NavigationBar;

// A part of the navigation bar for assistive tools: the title (a label), the back button (a push
// button named with the title it shows) or the right button (a push button named with its title,
// checkable when it shows a mark, like the favourite star).
class NavigationBarItemAccessible : public DrawnItemAccessible {
public:
    enum class Kind { Title, Back, Right };

    NavigationBarItemAccessible(NavigationBar* bar, Kind kind);

    Kind kind() const { return m_kind; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

protected:
    QRectF rectInOwner() const override;
    bool pressable() const override { return m_kind != Kind::Title; }
    void press() override;

private:
    NavigationBar* bar() const;
    Kind m_kind;
};
