#pragma once

#include <utility>
#include <vector>

#include <QAccessibleWidget>

class TableView;
class TableContentView;

// A table's content as assistive tools see it: a list whose children are its section headers and
// rows in the order they are shown. Row objects are made when a client asks for them. A reload
// keeps the object of every row still there (the same header title, or the same row by
// TableView::rowIdentity(), the nearest to its old place), so a client standing on it keeps its
// place; the objects of rows that went are announced gone and deleted.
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
    // What makes a header or row of the latest reload the same across reloads.
    QString identity(const std::pair<bool, int>& item) const;
    static void announceGone(QAccessible::Id id);

    mutable int m_generation = -1;
    // Header (true) or row (false), and its index among the headers or rows.
    mutable std::vector<std::pair<bool, int>> m_order;
    mutable std::vector<QAccessible::Id> m_items;
    // The identity of each child whose object was made.
    mutable std::vector<QString> m_identities;
};
