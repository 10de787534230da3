/*
 * Answers for one table row or header by looking its data up in the table at each query, so no
 * text or frame is cached here. The item holds an index and the generation that index belongs to;
 * once the table moves on, text, position, control and press yield nothing until follow() renews
 * both. After retire(), follow() can't make it current again.
 */
#include "ui/accessibility/TableItemAccessible.h"

#include "ui/TableView.h"
#include "ui/TableViewController.h"

TableItemAccessible::TableItemAccessible(TableView* table, Kind kind, int index)
    : DrawnItemAccessible(table->widget())
    , m_table(table)
    , m_kind(kind)
    , m_index(index)
    , m_generation(table->generation()) {}

void TableItemAccessible::follow(int index) {
    m_index = index;
    m_generation = m_table->generation();
}

void TableItemAccessible::retire() {
    m_retired = true;
}

// The base check must come first: the later tests dereference m_table, which is usable only while
// the owner exists. A reload that is still pending already makes the item stale, before the
// generation changes.
bool TableItemAccessible::isCurrent() const {
    // The owner (the table's content) goes with the table.
    return DrawnItemAccessible::isValid() && !m_retired && !m_table->needsReload() &&
           m_table->generation() == m_generation;
}

bool TableItemAccessible::isValid() const {
    return isCurrent() || (m_announcingGone && DrawnItemAccessible::isValid());
}

// Meaningful only for a row: a header's m_index counts headers, so here it would pick an unrelated
// row.
IndexPath TableItemAccessible::indexPath() const {
    return m_table->rows().at(size_t(m_index)).indexPath;
}

QString TableItemAccessible::text(QAccessible::Text t) const {
    if (!isCurrent())
        return {};
    if (m_kind == Kind::Header)
        return t == QAccessible::Name ? m_table->headers().at(size_t(m_index)).title : QString();
    const TableCell& cell = m_table->cellForRow(indexPath());
    switch (t) {
    case QAccessible::Name:
        return cell.text;
    case QAccessible::Description:
        return cell.detail;
    default:
        return {};
    }
}

QAccessible::Role TableItemAccessible::role() const {
    return m_kind == Kind::Header ? QAccessible::Heading : QAccessible::ListItem;
}

QAccessible::State TableItemAccessible::state() const {
    QAccessible::State state = DrawnItemAccessible::state();
    if (!isCurrent() || m_kind == Kind::Header)
        return state;
    const IndexPath path = indexPath();
    // Selection comes from the controller and focus from the table's current row, so a row can
    // have one without the other.
    state.focusable = true;
    state.selectable = true;
    state.selected = m_table->controller()->indexPathForSelectedRow() == path;
    state.focused = m_table->currentRow() == path && m_table->widget()->hasFocus();
    const TableCell& cell = m_table->cellForRow(path);
    if (cell.hasCheckmark()) {
        state.checkable = true;
        state.checked = true;
    }
    return state;
}

// The child methods all go through here, so they agree: a row with a control has one child at
// index 0, while a header, a stale item or a plain row has none.
QWidget* TableItemAccessible::control() const {
    if (!isCurrent() || m_kind == Kind::Header)
        return nullptr;
    return m_table->controlForRow(indexPath());
}

int TableItemAccessible::childCount() const {
    return control() ? 1 : 0;
}

QAccessibleInterface* TableItemAccessible::child(int index) const {
    QWidget* widget = index == 0 ? control() : nullptr;
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

int TableItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QWidget* widget = control();
    return widget && child && child->object() == widget ? 0 : -1;
}

QAccessibleInterface* TableItemAccessible::childAt(int x, int y) const {
    QAccessibleInterface* inner = child(0);
    return inner && inner->rect().contains(x, y) ? inner : nullptr;
}

QStringList TableItemAccessible::keyBindingsForAction(const QString& actionName) const {
    if (pressable() && actionName == pressAction())
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    return {};
}

QRectF TableItemAccessible::rectInOwner() const {
    if (!isCurrent())
        return {};
    return m_kind == Kind::Header ? m_table->headers().at(size_t(m_index)).frame
                                  : m_table->rows().at(size_t(m_index)).frame;
}

void TableItemAccessible::press() {
    if (!isCurrent())
        return;
    // The path is copied out first, so scrolling and selecting act on the same row without reading
    // m_index again.
    const IndexPath path = indexPath();
    m_table->scrollToRow(path);
    m_table->controller()->selectRowAtIndexPath(path);
}
