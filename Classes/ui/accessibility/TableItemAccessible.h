#pragma once

#include "ui/IndexPath.h"
#include "ui/accessibility/DrawnItemAccessible.h"

class TableView;

// A table row (a list item named with its text, described by its detail line, Press = tap, its
// switch or field as its child) or a section header (a heading named with its title), as one
// reload of the table laid it out.
class TableItemAccessible : public DrawnItemAccessible {
public:
    enum class Kind { Header, Row };

    TableItemAccessible(TableView* table, Kind kind, int index);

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
    QWidget* control() const;
    IndexPath indexPath() const;

    TableView* m_table;
    Kind m_kind;
    int m_index;
    int m_generation;
};
