/*
 * Passes painting, mouse and keyboard events of the scrolled area on to the table, which owns the
 * rows, the current row and the layout. Its one piece of state is the row under the last press,
 * and a row is selected when press and release meet on it. Keys switch the keyboard mark on and a
 * press switches it off.
 */
#include "ui/TableContentView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/TableView.h"
#include "ui/TableViewController.h"

TableContentView::TableContentView(TableView* table)
    : QWidget(table)
    , m_table(table) {
    setFocusPolicy(Qt::StrongFocus);
}

void TableContentView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_table->paintContent(painter, event->rect());
}

void TableContentView::mousePressEvent(QMouseEvent* event) {
    m_table->setKeyboardFocusShown(false);
    const auto* row = m_table->rowAt(event->pos());
    // The index path is copied because the pointer from rowAt leads into the table's row list,
    // which a reload rebuilds.
    m_pressed = row ? std::optional<IndexPath>(row->indexPath) : std::nullopt;
}

void TableContentView::mouseReleaseEvent(QMouseEvent* event) {
    const auto* row = m_table->rowAt(event->pos());
    const auto pressed = m_pressed;
    // The press is forgotten before the selection runs, so nothing the screen does in answer finds
    // an old one.
    m_pressed.reset();
    if (row && pressed && row->indexPath == *pressed)
        m_table->controller()->selectRowAtIndexPath(row->indexPath);
}

void TableContentView::keyPressEvent(QKeyEvent* event) {
    m_table->setKeyboardFocusShown(true);
    switch (event->key()) {
    case Qt::Key_Up:
        m_table->moveCurrentRow(-1);
        break;
    case Qt::Key_Down:
        m_table->moveCurrentRow(1);
        break;
    case Qt::Key_PageUp:
        // A page is the viewport height divided by 44, at least one row: 440 pixels move ten rows.
        m_table->moveCurrentRow(-qMax(1, m_table->viewport()->height() / 44));
        break;
    case Qt::Key_PageDown:
        m_table->moveCurrentRow(qMax(1, m_table->viewport()->height() / 44));
        break;
    case Qt::Key_Home:
        // A step as long as the whole table is cut to its ends by moveCurrentRow.
        m_table->moveCurrentRow(-int(m_table->rows().size()));
        break;
    case Qt::Key_End:
        m_table->moveCurrentRow(int(m_table->rows().size()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_table->activateCurrentRow();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TableContentView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tabbing in starts at the first row; a window coming to the front shows no keyboard mark.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_table->setKeyboardFocusShown(true);
        if (!m_table->currentRow())
            m_table->moveCurrentRow(0);
    }
    update();
}

void TableContentView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
