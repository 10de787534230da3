#pragma once

#include <utility>
#include <vector>

#include <QAccessibleWidget>

class TableView;
class TableContentView;

// A table's content as assistive tools see it: a list whose children are its section headers and
// rows in the order they are shown. Row objects are made when a client asks for them and belong to
// one reload; a reload makes fresh ones.
class TableAccessible : public QAccessibleWidget {
public:
    explicit TableAccessible(TableContentView* content);
    ~TableAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TableView* table() const;
    // Brings the list of children up to the table's last reload.
    void sync() const;

    mutable int m_generation = -1;
    // Header (true) or row (false), and its index among the headers or rows.
    mutable std::vector<std::pair<bool, int>> m_order;
    mutable std::vector<QAccessible::Id> m_items;
};
