/*
 * Presents a table's headers and rows as one flat list of accessible children whose objects are
 * made on request and outlive reloads. Counting, fetching or looking up a child first runs sync(),
 * which rebuilds the order when the table's generation has changed and moves existing objects to
 * their new places. The order, object ids and identities are parallel vectors indexed by child
 * position, so they are replaced together.
 */
#include "ui/accessibility/TableAccessible.h"

#include <optional>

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

// The index refers to the table's current headers or rows, so the item must come from an order
// built for the latest reload.
QString TableAccessible::identity(const std::pair<bool, int>& item) const {
    TableView* view = table();
    if (item.first)
        return QStringLiteral("header") + QChar(0x1f) + view->headers().at(size_t(item.second)).title;
    return view->rowIdentity(view->rows().at(size_t(item.second)).indexPath);
}

// The id must resolve to a live object. Retiring stops the item from answering as a row, the flag
// keeps isValid() true just while the event goes out, and release comes last because the event
// points at the item.
void TableAccessible::announceGone(QAccessible::Id id) {
    auto* item = static_cast<TableItemAccessible*>(QAccessible::accessibleInterface(id));
    item->retire();
    // A client is told while it can still name the object, then the object is deleted: one that
    // holds it from then on learns it is gone.
    item->setAnnouncingGone(true);
    QAccessibleEvent event(item, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
    item->setAnnouncingGone(false);
    DrawnItemAccessible::release(id);
}

void TableAccessible::sync() const {
    TableView* view = table();
    const auto& rows = view->rows();
    const auto& headers = view->headers();
    if (m_generation == view->generation())
        return;
    // Stored before the rebuild, so a call that re-enters sync() during the announcements below
    // returns early.
    m_generation = view->generation();
    std::vector<std::pair<bool, int>> order;
    size_t header = 0;
    // Merges two lists that are both in section order. With headers for sections 0, 1 and 2 and
    // one row each in 0 and 2, the result is header 0, row, header 1, header 2, row.
    for (size_t row = 0; row < rows.size(); ++row) {
        while (header < headers.size() && headers[header].section <= rows[row].indexPath.section)
            order.emplace_back(true, int(header++));
        order.emplace_back(false, int(row));
    }
    while (header < headers.size())
        order.emplace_back(true, int(header++));

    // Each object made so far goes to its header or row in the new order, the nearest to its old
    // place (earlier first), or is gone. Identities of the new order are read only as needed.
    std::vector<QAccessible::Id> items(order.size(), 0);
    std::vector<QString> identities(order.size());
    std::vector<std::optional<QString>> known(order.size());
    const auto identityAt = [&](int index) -> const QString& {
        auto& slot = known[size_t(index)];
        if (!slot)
            slot = identity(order[size_t(index)]);
        return *slot;
    };
    const int count = int(order.size());
    std::vector<QAccessible::Id> gone;
    for (size_t old = 0; old < m_items.size(); ++old) {
        const QAccessible::Id id = m_items[old];
        auto* item = id ? static_cast<TableItemAccessible*>(QAccessible::accessibleInterface(id)) : nullptr;
        if (!item)
            continue;
        const bool isHeader = item->kind() == TableItemAccessible::Kind::Header;
        // A place already taken is refused, so two rows with equal identities keep separate
        // objects. The identity comparison comes last because it may have to compute one.
        const auto matches = [&](int index) {
            return index >= 0 && index < count && order[size_t(index)].first == isHeader && !items[size_t(index)] &&
                   identityAt(index) == m_identities[old];
        };
        int found = -1;
        // An old place past the end is clamped: 9 in a list of 4 starts at 3. From 5 in a longer
        // list the search tries 5, 4, 6, 3, 7; an empty list gives no match.
        const int start = qBound(0, int(old), qMax(0, count - 1));
        for (int distance = 0; distance < count && found < 0; ++distance) {
            if (matches(start - distance))
                found = start - distance;
            else if (distance > 0 && matches(start + distance))
                found = start + distance;
        }
        if (found < 0) {
            gone.push_back(id);
            continue;
        }
        item->follow(order[size_t(found)].second);
        items[size_t(found)] = id;
        identities[size_t(found)] = m_identities[old];
    }
    // Replaced after the loop, which still reads the old vectors, and before the announcements, so
    // a client calling back meets the new list.
    m_order = std::move(order);
    m_items = std::move(items);
    m_identities = std::move(identities);
    for (QAccessible::Id id : gone)
        announceGone(id);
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
    QAccessible::Id& id = m_items[size_t(index)];
    // Recorded when an object is about to be made or remade, because the next sync() matches
    // objects by it.
    if (id == 0 || !QAccessible::accessibleInterface(id))
        m_identities[size_t(index)] = identity(m_order[size_t(index)]);
    return DrawnItemAccessible::registered(id, [view, header = header, at = at] {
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
    // childCount() also syncs m_order, which the loop then reads directly.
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
