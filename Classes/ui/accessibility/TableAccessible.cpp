#include "ui/accessibility/TableAccessible.h"

#include "ui/TableContentView.h"
#include "ui/TableView.h"
#include "ui/accessibility/ScreenAccessibility.h"
#include "ui/accessibility/TableItemAccessible.h"

TableAccessible::TableAccessible(TableContentView* content)
    : QAccessibleWidget(content, QAccessible::List) {}

TableAccessible::~TableAccessible() {
    for (auto& id : m_items)
        DrawnItemAccessible::release(id);
}

TableView* TableAccessible::table() const {
    return static_cast<TableContentView*>(widget())->table();
}

void TableAccessible::sync() const {
    TableView* view = table();
    const auto& rows = view->rows();
    const auto& headers = view->headers();
    if (m_generation == view->generation())
        return;
    for (auto& id : m_items)
        DrawnItemAccessible::release(id);
    m_generation = view->generation();
    m_order.clear();
    size_t header = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        while (header < headers.size() && headers[header].section <= rows[row].indexPath.section)
            m_order.emplace_back(true, int(header++));
        m_order.emplace_back(false, int(row));
    }
    while (header < headers.size())
        m_order.emplace_back(true, int(header++));
    m_items.assign(m_order.size(), 0);
}

int TableAccessible::childCount() const {
    sync();
    return int(m_order.size());
}

QAccessibleInterface* TableAccessible::child(int index) const {
    sync();
    if (index < 0 || index >= int(m_order.size()))
        return nullptr;
    const auto [header, at] = m_order[size_t(index)];
    TableView* view = table();
    return DrawnItemAccessible::registered(m_items[size_t(index)], [view, header = header, at = at] {
        return new TableItemAccessible(view,
                                       header ? TableItemAccessible::Kind::Header : TableItemAccessible::Kind::Row, at);
    });
}

int TableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    sync();
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == id)
            return int(i);
    }
    return -1;
}

QAccessibleInterface* TableAccessible::childAt(int x, int y) const {
    TableView* view = table();
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    if (const auto* row = view->rowAt(local))
        return child(ScreenAccessibility::childIndexOfRow(view, row->indexPath));
    const int count = childCount();
    for (int i = 0; i < count; ++i) {
        if (m_order[size_t(i)].first && view->headers().at(size_t(m_order[size_t(i)].second)).frame.contains(local))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface* TableAccessible::focusChild() const {
    TableView* view = table();
    if (!widget()->hasFocus() || !view->currentRow())
        return nullptr;
    return child(ScreenAccessibility::childIndexOfRow(view, *view->currentRow()));
}
