#pragma once

#include "ui/accessibility/DrawnItemAccessible.h"

class TabBarController;

// One tab of the tab bar for assistive tools: a page tab named with the tab's title; Press shows it.
class TabItemAccessible : public DrawnItemAccessible {
public:
    TabItemAccessible(TabBarController* tabs, int index);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;

protected:
    QRectF rectInOwner() const override;
    void press() override;

private:
    TabBarController* tabs() const;
    int m_index;
};
