#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QAccessibleWidget>

// A drawn widget for assistive tools: its child widgets first, then the parts it draws itself
// (DrawnItemAccessible), each part known by a key that stays the same while the part is shown.
class DrawnChildrenAccessible : public QAccessibleWidget {
public:
    DrawnChildrenAccessible(QWidget* widget, QAccessible::Role role);
    ~DrawnChildrenAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The drawn part the keyboard is on while the widget has focus.
    QAccessibleInterface* focusChild() const override;

    // Tells assistive tools which drawn part of `widget` has the keyboard now.
    static void announceFocus(QWidget* widget);

protected:
    // The keys of the parts shown now, in order.
    virtual std::vector<int> drawnKeys() const = 0;
    virtual QAccessibleInterface* makeDrawn(int key) const = 0;
    // The key of the part the keyboard is on, if any.
    virtual std::optional<int> focusedKey() const { return std::nullopt; }

private:
    mutable std::map<int, QAccessible::Id> m_drawn;
};
