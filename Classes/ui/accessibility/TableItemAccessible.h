#pragma once

#include "ui/IndexPath.h"
#include "ui/accessibility/DrawnItemAccessible.h"

class TableView;

// A table row (a list item named with its text, described by its detail line, Press = tap, its
// switch or field as its child) or a section header (a heading named with its title). The table's
// list (TableAccessible) moves it along with its row at each reload, or retires it when the row is
// gone; until the list has caught up with a reload it answers nothing.
class TableItemAccessible : public DrawnItemAccessible {
public:
    enum class Kind { Header, Row };

    TableItemAccessible(TableView* table, Kind kind, int index);

    Kind kind() const { return m_kind; }
    // The row (or header) is now at `index` of the table's latest reload.
    void follow(int index);
    // The row is gone: the item stays valid only to be announced gone, then answers nothing.
    void retire();
    void setAnnouncingGone(bool announcing) { m_announcingGone = announcing; }

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

protected:
    QRectF rectInOwner() const override;
    bool pressable() const override { return m_kind == Kind::Row; }
    void press() override;

private:
    // Whether the item describes a row of the table's latest reload.
    bool isCurrent() const;
    QWidget* control() const;
    IndexPath indexPath() const;

    TableView* m_table;
    Kind m_kind;
    int m_index;
    int m_generation;
    bool m_retired = false;
    bool m_announcingGone = false;
};
