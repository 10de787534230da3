/*
 * Turns a controller's answers about sections, rows and cells into a scrolled, painted table.
 * layoutRows asks for counts and heights and stores frames; cells are fetched on first use through
 * cellForRow and kept until the next layout. Switches and text fields are real child widgets, made
 * as their rows come into view. m_rows, m_cells and m_controls share one flat index, which
 * flatIndex finds for an IndexPath. After setNeedsReload, accessors such as rows() and cellForRow
 * reload first, so they answer from the new layout. The controller is used without a null check.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "ui/Artwork.h"
#include "ui/SwitchControl.h"
#include "ui/TableContentView.h"
#include "ui/TableViewController.h"
#include "ui/TangentArc.h"
#include "ui/accessibility/ScreenAccessibility.h"

namespace {
constexpr qreal groupedMargin = 10;
constexpr qreal groupedRadius = 8;
constexpr qreal groupedHeaderHeight = 36;
constexpr qreal sectionSpacing = 10;
constexpr qreal plainHeaderHeight = 22;
// Width taken off the right of a row's content for a check mark or disclosure arrow; both are
// drawn inside or close to this strip.
constexpr qreal accessoryWidth = 20;

const QColor groupedBackground(0xc5, 0xcc, 0xd4);
const QColor groupBorder(0xab, 0xab, 0xab);
const QColor separator(0xe0, 0xe0, 0xe0);
const QColor detailGrey(0x80, 0x80, 0x80);
const QColor headerText(0x4c, 0x56, 0x6c);
// The value colours of value1 rows (and the check mark) and of value2 labels.
const QColor value1Blue(0x38, 0x54, 0x87);
const QColor value2Blue(0x52, 0x66, 0x8a);

// Qt refuses pixel sizes of zero or less, so a size computed from a very low row is raised to 1.
// Fractions are rounded: 8.8 gives 9.
QFont helvetica(qreal pixelSize, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    return font;
}

} // namespace

TableView::TableView(TableViewController* controller, QWidget* parent)
    : QScrollArea(parent)
    , m_controller(controller) {
    ScreenAccessibility::install();
    setFrameShape(QFrame::NoFrame);
    // The scroll area itself takes no focus; the content widget does, because it handles the keys.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A slim scroll indicator rather than a desktop scroll bar.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 110); border-radius: 2px; min-height: 20px; "
        "}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The content keeps the size layoutRows gives it. A resizable widget would be stretched to the
    // viewport instead.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new TableContentView(this);
    setWidget(m_content);
    // QScrollArea makes its widget paint a background; rows alone are painted, the rest shows
    // whatever lies behind the table.
    m_content->setAutoFillBackground(false);
    // Rows scrolled into view get their switches and fields.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleControls(); });
    // The first layout happens inside the constructor, so the controller must already be able to
    // answer for its style, sections, rows and heights.
    reloadNow();
}

TableView::~TableView() {
    // A field losing focus while the table goes away must not call back into a screen that is
    // being destroyed.
    for (const auto& control : m_controls) {
        // An entry has two levels: empty means the row was not asked for a control yet, and a null
        // inside means it has none at present. Both must be checked before the widget is touched.
        if (control && *control)
            (*control)->blockSignals(true);
    }
}

// Several calls in one turn of the event loop lead to one reload. If an accessor reloads before
// the queued call arrives, that call finds the flag cleared and does nothing.
void TableView::setNeedsReload() {
    if (m_needsReload)
        return;
    m_needsReload = true;
    QMetaObject::invokeMethod(this, &TableView::layoutIfNeeded, Qt::QueuedConnection);
}

void TableView::layoutIfNeeded() {
    if (m_needsReload)
        reloadNow();
}

// Rebuilds the layout at once and carries the current row over. The steps depend on their order:
// the old position is read from the old rows, the old controls go while m_controls still lists
// them, and listeners of reloaded() hear of it when the new rows are in place.
void TableView::reloadNow(bool makeControls) {
    // Cleared first, because the lookups below call layoutIfNeeded and would start this reload
    // again, and makeVisibleControls does nothing while the flag is set.
    m_needsReload = false;
    ++m_reloadsPerformed;
    m_controller->forgetSelectionIfGone();
    const int currentWas = m_currentRow ? flatIndex(*m_currentRow) : -1;
    removeControls();
    layoutRows();
    // The keyboard stays on its row wherever it went; when it went, on the row now in its place.
    bool currentReplaced = false;
    if (m_currentRow) {
        // Say the current row had flat index 3 and one row was inserted above it: the search tries
        // 3, then 2, then 4, and finds it there. Its index path is then replaced by the new one.
        if (const auto same = rowWithIdentity(m_currentRowIdentity, currentWas)) {
            m_currentRow = same;
        } else if (flatIndex(*m_currentRow) >= 0) {
            // The old row is gone but its index path still names a row, so that row becomes
            // current and its identity is what the next reload looks for.
            m_currentRowIdentity = rowIdentity(*m_currentRow);
            currentReplaced = true;
        } else {
            // The path names no row now, as when the last row of a section was current and was
            // removed. The next arrow key starts again from the first row.
            m_currentRow.reset();
        }
    }
    // paintContent passes false, as child widgets should not be created and shown in the middle of
    // a paint event.
    if (makeControls)
        makeVisibleControls();
    m_content->update();
    if (QAccessible::isActive()) {
        // The list's row objects follow their rows first (the rows that went are announced gone),
        // then clients hear that the children changed.
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_content))
            list->childCount();
        QAccessibleEvent event(m_content, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
        if (currentReplaced)
            announceCurrentRow();
    }
    emit reloaded();
}

void TableView::scrollToTop() {
    verticalScrollBar()->setValue(0);
}

void TableView::scrollToRow(const IndexPath& indexPath) {
    const QRectF frame = rectForRow(indexPath);
    if (frame.isEmpty())
        return;
    // The margin is half the row's height plus one, measured from its centre. A row 44 high at y
    // 88 has its centre at 110 and a margin of 23, so 87 to 133 is brought into view.
    ensureVisible(0, int(frame.center().y()), 0, int(frame.height() / 2) + 1);
}

// Both arguments are unused. paintRow asks the controller for the selected row each time it draws,
// so a repaint is enough to show the change, without a transition.
void TableView::fadeOutSelection(const IndexPath&, bool) {
    m_content->update();
}

void TableView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Row frames depend on the viewport's width, not its height. The same width keeps the layout,
    // and just the rows that came into view may need their controls.
    if (!qFuzzyCompare(m_laidOutWidth, qreal(viewport()->width())))
        reloadNow();
    else
        makeVisibleControls();
}

void TableView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A taller viewport uncovers rows without any scrolling, so their controls are made here
    // rather than by the scroll bar's signal.
    if (!qFuzzyCompare(m_laidOutWidth, qreal(viewport()->width())))
        reloadNow();
    else
        makeVisibleControls();
}

// Stacks headers and rows from top to bottom and empties the cell cache. A grouped table 320 wide
// has rows from x 10, 300 wide. Starting at y 10, a titled section with three rows of 44 has its
// header to 46 and its rows to 178, and with the spacing after it the content is 188 high.
void TableView::layoutRows() {
    m_rows.clear();
    m_headers.clear();
    m_sectionFirstRow.clear();
    m_cells.clear();
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    // Before the viewport has a width, 320 stands in for it. m_laidOutWidth still records the real
    // width, so the first show or resize with another width lays the rows out again.
    const qreal width = viewport()->width() > 0 ? viewport()->width() : 320;
    m_laidOutWidth = viewport()->width();
    const qreal x = grouped ? groupedMargin : 0;
    const qreal rowWidth = grouped ? width - 2 * groupedMargin : width;
    qreal y = grouped ? sectionSpacing : 0;

    const int sections = qMax(0, m_controller->numberOfSections());
    for (int section = 0; section < sections; ++section) {
        // Empty sections get an entry too, so the position in this list equals the section number,
        // which flatIndex relies on.
        m_sectionFirstRow.push_back(int(m_rows.size()));
        const QString title = m_controller->titleForHeaderInSection(section);
        if (!title.isEmpty()) {
            const qreal height = grouped ? groupedHeaderHeight : plainHeaderHeight;
            m_headers.push_back({section, QRectF(x, y, rowWidth, height), title});
            y += height;
        }
        // A negative count is treated as zero rows.
        const int rows = qMax(0, m_controller->numberOfRowsInSection(section));
        for (int row = 0; row < rows; ++row) {
            const IndexPath indexPath{section, row};
            RowLayout layout;
            layout.indexPath = indexPath;
            const qreal height = m_controller->heightForRowAtIndexPath(indexPath);
            layout.frame = QRectF(x, y, rowWidth, height);
            layout.firstInSection = row == 0;
            layout.lastInSection = row == rows - 1;
            m_rows.push_back(layout);
            y += height;
        }
        // A section with neither rows nor a title takes no room, so it leaves no double gap
        // between its neighbours.
        if (grouped && (rows > 0 || !title.isEmpty()))
            y += sectionSpacing;
    }
    // The cells start out empty and are asked for later, so a long table costs one height per row
    // here and no cell.
    m_cells.resize(m_rows.size());
    m_controls.assign(m_rows.size(), std::nullopt);
    // Rounded up so that a fractional last row is not cut. This comes after the lists are sized
    // because a new content height can move the scroll bar, whose signal runs makeVisibleControls
    // on them.
    m_content->resize(int(width), int(std::ceil(y)));
}

void TableView::removeControls() {
    // Signals are blocked before hiding, since a text field that loses focus by being hidden would
    // report the end of editing. deleteLater leaves a control alive until the event loop runs
    // again, in case its own signal led to this reload.
    for (const auto& control : m_controls) {
        if (!control || !*control)
            continue;
        (*control)->blockSignals(true);
        (*control)->hide();
        (*control)->deleteLater();
    }
    m_controls.clear();
}

// The viewport's area in content coordinates: the scroll bar's value is the content's y at the
// viewport's top edge.
QRectF TableView::visibleContentRect() const {
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void TableView::makeVisibleControls() {
    // The rows may no longer match the controller; the reload that is due makes the controls
    // itself, or has paintContent queue this call again.
    if (m_needsReload)
        return;
    const QRectF visible = visibleContentRect();
    // Controls of rows that scroll out of view are kept; removeControls clears them at the next
    // reload.
    const auto [first, last] = rowRange(visible.top(), visible.bottom());
    for (size_t i = first; i < last; ++i)
        controlForRow(m_rows[i].indexPath);
}

QWidget* TableView::makeControl(const RowLayout& row, const TableCell& cell) {
    const QRectF content = contentRect(row, cell);
    if (cell.toggle) {
        auto* control = new SwitchControl(m_content);
        // Set before the signal is connected, so building the row does not report its starting
        // value as a change.
        control->setChecked(cell.toggle->on);
        control->setAccessibleName(cell.text);
        control->move((content.topLeft() + cell.toggle->origin).toPoint());
        // The callback is copied because the cell belongs to m_cells, which a reload empties,
        // while the connection lives as long as the switch.
        const auto changed = cell.toggle->changed;
        connect(control, &SwitchControl::toggled, control, [changed](bool on) {
            if (changed)
                changed(on);
        });
        control->show();
        return control;
    }
    // A cell that has both a switch and a text field gets the switch, as the branch above has
    // returned by now.
    if (cell.textField) {
        const auto& spec = *cell.textField;
        auto* field = new QLineEdit(m_content);
        field->setObjectName(QStringLiteral("tag%1").arg(spec.tag));
        field->setProperty("tag", spec.tag);
        field->setAccessibleName(spec.placeholder);
        field->setFrame(false);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        field->setFont(helvetica(17, false));
        field->setPlaceholderText(spec.placeholder);
        field->setText(spec.text);
        field->setEchoMode(spec.secure ? QLineEdit::Password : QLineEdit::Normal);
        field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The field keeps its place in the row; it is cut at the row's lower edge so it never
        // covers the next row.
        QRectF frame = QRectF(spec.frame).translated(content.topLeft());
        // With the default field frame in a grouped row at x 10, y 46, 300 wide and 44 high, the
        // field would span 150 to 310 and 57 to 101. The limits cut it to 308 at the right and 89
        // at the bottom.
        frame.setBottom(qMin(frame.bottom(), row.frame.bottom() - 1));
        frame.setRight(qMin(frame.right(), row.frame.right() - 2));
        field->setGeometry(frame.toRect());
        const auto ended = spec.editingEnded;
        connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
        connect(field, &QLineEdit::editingFinished, field, [field, ended] {
            if (ended)
                ended(field->text());
        });
        field->show();
        return field;
    }
    return nullptr;
}

// Gives the position of a row in m_rows, or -1 when the path names no row in the current layout.
// It does not reload, so callers that need fresh rows call layoutIfNeeded before it.
int TableView::flatIndex(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= int(m_sectionFirstRow.size()) || indexPath.row < 0)
        return -1;
    const int index = m_sectionFirstRow[size_t(indexPath.section)] + indexPath.row;
    // A row number past the end of its section would land in the next one. With sections of 2 and
    // 3 rows, section 0 row 2 gives index 2, which holds section 1 row 0, so the comparison
    // rejects it.
    if (index >= int(m_rows.size()) || m_rows[size_t(index)].indexPath != indexPath)
        return -1;
    return index;
}

QString TableView::rowIdentity(const IndexPath& indexPath) {
    layoutIfNeeded();
    if (flatIndex(indexPath) < 0)
        return {};
    QString section;
    for (const auto& header : m_headers) {
        if (header.section == indexPath.section)
            section = header.title;
    }
    const TableCell& cell = cellForRow(indexPath);
    // The separator keeps the parts apart, so that "ab" with "c" differs from "a" with "bc". The
    // detail is left out, so a row whose value changed is still the same row. Rows that agree in
    // these three parts share an identity.
    return section + QChar(0x1f) + cell.reuseIdentifier + QChar(0x1f) + cell.text;
}

std::optional<IndexPath> TableView::rowWithIdentity(const QString& identity, int near) {
    layoutIfNeeded();
    // From index 3 of 6 rows the order is 3, 2, 4, 1, 5, 0. Starting near the old place also picks
    // the closest of several equal rows. Comparing a row fetches its cell, so a row that is gone
    // costs the cells of the whole table.
    const int count = int(m_rows.size());
    // Most rows stay where they were: look there first, then ever further away, earlier rows first.
    const int start = qBound(0, near, qMax(0, count - 1));
    for (int distance = 0; distance < count; ++distance) {
        const int earlier = start - distance;
        if (earlier >= 0 && rowIdentity(m_rows[size_t(earlier)].indexPath) == identity)
            return m_rows[size_t(earlier)].indexPath;
        const int later = start + distance;
        if (distance > 0 && later < count && rowIdentity(m_rows[size_t(later)].indexPath) == identity)
            return m_rows[size_t(later)].indexPath;
    }
    return std::nullopt;
}

// Returns a half-open range of flat indexes for the rows that reach into the strip; rows that
// merely touch an edge are left out. With rows of 44 from y 0, a strip from 50 to 132 gives 1 to
// 3, meaning rows 1 and 2.
std::pair<size_t, size_t> TableView::rowRange(qreal top, qreal bottom) const {
    // Rows are laid out top to bottom without overlap.
    const auto first = std::partition_point(m_rows.begin(), m_rows.end(),
                                            [top](const RowLayout& row) { return row.frame.bottom() <= top; });
    const auto last =
        std::partition_point(first, m_rows.end(), [bottom](const RowLayout& row) { return row.frame.top() < bottom; });
    return {size_t(first - m_rows.begin()), size_t(last - m_rows.begin())};
}

// The reference leads into the live list, so its elements must not be held across a reload.
const std::vector<TableView::RowLayout>& TableView::rows() {
    layoutIfNeeded();
    return m_rows;
}

const std::vector<TableView::HeaderLayout>& TableView::headers() {
    layoutIfNeeded();
    return m_headers;
}

// Fetches a row's cell from the controller once per layout and then answers from the cache;
// m_cellRequests counts the fetches. An unknown path gives a shared empty cell. The reference to a
// cached cell lasts until the next layout clears m_cells.
const TableCell& TableView::cellForRow(const IndexPath& indexPath) {
    static const TableCell none;
    layoutIfNeeded();
    const int index = flatIndex(indexPath);
    if (index < 0)
        return none;
    auto& cached = m_cells[size_t(index)];
    if (!cached) {
        ++m_cellRequests;
        cached = m_controller->cellForRowAtIndexPath(indexPath);
    }
    return *cached;
}

QRectF TableView::rectForRow(const IndexPath& indexPath) {
    layoutIfNeeded();
    const int index = flatIndex(indexPath);
    return index < 0 ? QRectF() : m_rows[size_t(index)].frame;
}

QRectF TableView::contentRectForRow(const IndexPath& indexPath) {
    layoutIfNeeded();
    const int index = flatIndex(indexPath);
    return index < 0 ? QRectF() : contentRect(m_rows[size_t(index)], cellForRow(indexPath));
}

// A row from 10 to 310 with an accessory has content from 10 to 290; without one the content is
// the whole frame.
QRectF TableView::contentRect(const RowLayout& row, const TableCell& cell) {
    QRectF content = row.frame;
    if (cell.accessory != TableCell::Accessory::None)
        content.setRight(content.right() - accessoryWidth);
    return content;
}

const TableView::RowLayout* TableView::rowAt(const QPointF& contentPoint) {
    layoutIfNeeded();
    // The strip needs a little height: with equal edges, rowRange would leave out a row that
    // begins exactly at the point's y.
    const auto [first, last] = rowRange(contentPoint.y(), contentPoint.y() + 0.001);
    for (size_t i = first; i < last; ++i) {
        if (m_rows[i].frame.contains(contentPoint))
            return &m_rows[i];
    }
    return nullptr;
}

QWidget* TableView::controlForRow(const IndexPath& indexPath) {
    layoutIfNeeded();
    const int index = flatIndex(indexPath);
    if (index < 0)
        return nullptr;
    // Makes the control on the first request. A row without one stores a null pointer, which
    // counts as answered, so later calls do not examine its cell again.
    auto& control = m_controls[size_t(index)];
    if (!control) {
        const TableCell& cell = cellForRow(indexPath);
        control = (cell.toggle || cell.textField) ? makeControl(m_rows[size_t(index)], cell) : nullptr;
    }
    return *control;
}

bool TableView::isRowVisible(const IndexPath& indexPath) {
    const QRectF frame = rectForRow(indexPath);
    return !frame.isEmpty() && frame.intersects(visibleContentRect());
}

// An unknown row, or one with an empty frame, is refused and the old current row stays. The
// identity is stored along with the path, because after a reload the path alone could name a
// different row.
void TableView::setCurrentRow(const IndexPath& indexPath) {
    if (rectForRow(indexPath).isEmpty())
        return;
    m_currentRow = indexPath;
    m_currentRowIdentity = rowIdentity(indexPath);
    scrollToRow(indexPath);
    m_content->update();
    announceCurrentRow();
}

void TableView::moveCurrentRow(int steps) {
    layoutIfNeeded();
    if (m_rows.empty())
        return;
    const int current = m_currentRow ? flatIndex(*m_currentRow) : -1;
    // With 10 rows and row 8 current, five steps down give 13, which is cut to 9. Without a
    // current row the step count is ignored and the first row is taken.
    const int target = current < 0 ? 0 : qBound(0, current + steps, int(m_rows.size()) - 1);
    setCurrentRow(m_rows[size_t(target)].indexPath);
}

void TableView::activateCurrentRow() {
    if (m_currentRow)
        m_controller->selectRowAtIndexPath(*m_currentRow);
}

void TableView::setKeyboardFocusShown(bool shown) {
    if (m_keyboardFocusShown == shown)
        return;
    m_keyboardFocusShown = shown;
    m_content->update();
}

void TableView::announceCurrentRow() {
    // A focus event is sent to assistive tools just while the content widget has the keyboard;
    // otherwise it would pull them away from the widget that does.
    if (!QAccessible::isActive() || !m_currentRow || !m_content->hasFocus())
        return;
    const int child = ScreenAccessibility::childIndexOfRow(this, *m_currentRow);
    if (child < 0)
        return;
    QAccessibleEvent event(m_content, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void TableView::paintContent(QPainter& painter, const QRect& exposed) {
    // The rows laid out before a pending reload may no longer exist in the screen: reload first,
    // and give the new rows their switches and fields once painting is over.
    if (m_needsReload) {
        // This clears the flag, so the loops below go through rows that match the controller.
        reloadNow(false);
        QMetaObject::invokeMethod(this, &TableView::makeVisibleControls, Qt::QueuedConnection);
    }
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    // A transparent table skips the fill, which leaves whatever lies behind it visible between and
    // around the rows.
    if (!m_controller->backgroundTransparent())
        painter.fillRect(exposed, grouped ? groupedBackground : QColor(Qt::white));
    painter.setRenderHint(QPainter::Antialiasing);

    for (const auto& header : m_headers) {
        if (!header.frame.intersects(exposed))
            continue;
        if (grouped) {
            // Slate with a light shadow on the table's own light background; on a screen's dark
            // backdrop (a transparent table) white with a dark one.
            const bool onBackdrop = m_controller->backgroundTransparent();
            painter.setFont(helvetica(17, true));
            // The shadow is drawn first and the title over it. Moving just the top edge by one
            // pixel shifts the vertically centred text by half a pixel.
            painter.setPen(onBackdrop ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 160));
            painter.drawText(header.frame.adjusted(9, onBackdrop ? -1 : 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             header.title);
            painter.setPen(onBackdrop ? QColor(Qt::white) : headerText);
            painter.drawText(header.frame.adjusted(9, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header.title);
        } else {
            QLinearGradient fill(header.frame.topLeft(), header.frame.bottomLeft());
            fill.setColorAt(0, QColor(0x90, 0x9f, 0xac));
            fill.setColorAt(1, QColor(0xb8, 0xc2, 0xcb));
            painter.fillRect(header.frame, fill);
            painter.setFont(helvetica(17, true));
            painter.setPen(Qt::white);
            painter.drawText(header.frame.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header.title);
        }
    }
    // Only the rows in the exposed strip are asked for their cells.
    const auto [first, last] = rowRange(exposed.top(), exposed.bottom() + 1);
    // QRect::bottom() is the last pixel row inside, hence the added one above: a strip of 44 from
    // y 0 ends at 44, and a row starting there is not drawn.
    for (size_t i = first; i < last; ++i) {
        // The row is a copy, so it stays valid even if fetching its cell sets off a reload that
        // rebuilds m_rows.
        const RowLayout row = m_rows[i];
        paintRow(painter, row, cellForRow(row.indexPath));
    }
}

// Draws in layers: the filled shape, the lines, then image, text and accessory clipped to the
// shape, and last the keyboard outline. Later layers cover earlier ones, and the save and restore
// pairs keep pens and clip from leaking into the next row.
void TableView::paintRow(QPainter& painter, const RowLayout& row, const TableCell& cell) {
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    const QRectF frame = row.frame;
    const bool selected = m_controller->indexPathForSelectedRow() == row.indexPath;

    // The row's shape: grouped sections round the outer corners of their first and last rows.
    QPainterPath shape;
    if (grouped) {
        const qreal r = groupedRadius;
        const qreal top = row.firstInSection ? r : 0;
        const qreal bottom = row.lastInSection ? r : 0;
        // Half a pixel inwards centres the one-pixel outline on whole pixels. The bottom is moved
        // for a section's last row alone; the others reach down to the row below without a gap.
        const QRectF f = frame.adjusted(0.5, 0.5, -0.5, row.lastInSection ? -0.5 : 0);
        // Straight corners are tangent arcs of radius 0.
        shape.moveTo(f.left(), f.top() + top);
        addTangentArc(shape, f.topLeft(), {f.left() + top, f.top()}, top);
        addTangentArc(shape, f.topRight(), {f.right(), f.top() + top}, top);
        addTangentArc(shape, f.bottomRight(), {f.right() - bottom, f.bottom()}, bottom);
        addTangentArc(shape, f.bottomLeft(), {f.left(), f.bottom() - bottom}, bottom);
        shape.closeSubpath();
    } else {
        shape.addRect(frame);
    }

    if (selected) {
        QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
        fill.setColorAt(0, QColor(0x05, 0x8c, 0xf5));
        fill.setColorAt(1, QColor(0x01, 0x5e, 0xe6));
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, cell.backgroundColor.value_or(QColor(Qt::white)));
    }

    // Separators and the group's outline.
    painter.save();
    if (grouped) {
        painter.setPen(QPen(groupBorder, 1));
        QPainterPath outline = shape;
        painter.drawPath(outline);
        // Rows within a section are divided by a line on their shared edge; the last one has its
        // rounded outline there instead.
        if (!row.lastInSection) {
            painter.setPen(QPen(groupBorder, 1));
            painter.drawLine(QPointF(frame.left() + 0.5, frame.bottom()), QPointF(frame.right() - 0.5, frame.bottom()));
        }
    } else {
        painter.setPen(QPen(separator, 1));
        painter.drawLine(QPointF(frame.left(), frame.bottom() - 0.5), QPointF(frame.right(), frame.bottom() - 0.5));
    }
    painter.restore();

    painter.save();
    // Keeps images and text inside the row, including its rounded corners.
    painter.setClipPath(shape);
    const QRectF content = contentRect(row, cell);
    qreal textLeft = content.left() + 10;

    const QImage image =
        !cell.image.isNull() ? cell.image : (cell.imageName.isEmpty() ? QImage() : Artwork::image(cell.imageName));
    if (!image.isNull()) {
        QSizeF size = image.size();
        // The image gets the row's height less 6, but at least 8. In a row of 44 the limit is 38,
        // so 76 by 38 becomes 38 by 19; smaller images are not enlarged.
        const qreal maxSide = qMax<qreal>(8, frame.height() - 6);
        if (size.height() > maxSide || size.width() > maxSide)
            size.scale(maxSide, maxSide, Qt::KeepAspectRatio);
        const QRectF target(content.left() + 8, frame.top() + (frame.height() - size.height()) / 2, size.width(),
                            size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        textLeft = target.right() + 10;
    }

    const QColor textColor = selected ? QColor(Qt::white) : cell.textColor.value_or(QColor(Qt::black));
    const QColor detailColor = selected ? QColor(Qt::white) : detailGrey;
    // A row's switch sits over its right part: the title ends before it.
    const qreal textRight =
        cell.toggle ? qMin(content.right() - 10, content.left() + cell.toggle->origin.x() - 6) : content.right() - 10;
    // In a plain row 320 wide, with no image and a switch at 198, the text runs from 10 to 192 and
    // is 182 wide. The lower limit of 0 covers rows where image and switch leave no room.
    const qreal textWidth = qMax<qreal>(0, textRight - textLeft);
    const Qt::Alignment horizontal = cell.textAlignment & Qt::AlignHorizontal_Mask;

    // A row of this style without a detail falls through to the one-line branch and gets the full
    // width for its text.
    if (cell.style == TableCell::Style::Value1 && !cell.detail.isEmpty()) {
        // Title at the left, value right-aligned on the same line; the value never takes more than
        // half the room.
        const QFont textFont = helvetica(qMin<qreal>(17, frame.height() * 0.55), true);
        const QFont detailFont = helvetica(qMin<qreal>(17, frame.height() * 0.55), false);
        const QFontMetricsF detailMetrics(detailFont);
        // With 300 for the text and a value 200 wide, the value is cut to 150 and the title gets
        // 142, after a gap of 8.
        const qreal detailWidth = qMin(detailMetrics.horizontalAdvance(cell.detail), textWidth / 2);
        painter.setFont(detailFont);
        painter.setPen(selected ? QColor(Qt::white) : value1Blue);
        painter.drawText(QRectF(textRight - detailWidth, frame.top(), detailWidth, frame.height()),
                         int(Qt::AlignRight | Qt::AlignVCenter),
                         detailMetrics.elidedText(cell.detail, Qt::ElideRight, detailWidth));
        const qreal titleWidth = qMax<qreal>(0, textWidth - detailWidth - 8);
        painter.setFont(textFont);
        painter.setPen(textColor);
        painter.drawText(QRectF(textLeft, frame.top(), titleWidth, frame.height()),
                         int(Qt::AlignLeft | Qt::AlignVCenter),
                         QFontMetricsF(textFont).elidedText(cell.text, Qt::ElideRight, titleWidth));
    } else if (cell.style == TableCell::Style::Value2) {
        // A small blue label right-aligned in a narrow column, then its value.
        const QFont labelFont = helvetica(qMin<qreal>(12, frame.height() * 0.4), true);
        const QFont valueFont = helvetica(qMin<qreal>(15, frame.height() * 0.5), true);
        // Content 320 wide gives a column of 76.8, with the value starting 82.8 from the left; at
        // 200 wide the minimum of 60 applies. Positions count from the content's edge, so an image
        // does not push them along.
        const qreal column = qMax<qreal>(60, content.width() * 0.24);
        const QRectF labelRect(content.left() + 4, frame.top(), column - 4, frame.height());
        painter.setFont(labelFont);
        painter.setPen(selected ? QColor(Qt::white) : value2Blue);
        painter.drawText(labelRect, int(Qt::AlignRight | Qt::AlignVCenter),
                         QFontMetricsF(labelFont).elidedText(cell.text, Qt::ElideRight, labelRect.width()));
        const qreal valueLeft = content.left() + column + 6;
        const qreal valueWidth = qMax<qreal>(0, textRight - valueLeft);
        painter.setFont(valueFont);
        painter.setPen(selected ? QColor(Qt::white) : cell.textColor.value_or(QColor(Qt::black)));
        painter.drawText(QRectF(valueLeft, frame.top(), valueWidth, frame.height()),
                         int(Qt::AlignLeft | Qt::AlignVCenter),
                         QFontMetricsF(valueFont).elidedText(cell.detail, Qt::ElideRight, valueWidth));
    } else if (cell.style != TableCell::Style::Subtitle || cell.detail.isEmpty()) {
        // Short rows (section titles) get a font that fits them.
        qreal size = qMin<qreal>(cell.style == TableCell::Style::Subtitle ? 16 : 17, frame.height() * 0.55);
        // A switch's title shrinks (to 12 points at least) rather than lose its end beside it.
        if (cell.toggle) {
            // The font is measured again at each smaller size: a title too wide at 17 is tried at
            // 16, 15 and so on. What still does not fit at the end is shortened with an ellipsis
            // below.
            while (size > 12 && QFontMetricsF(helvetica(size, true)).horizontalAdvance(cell.text) > textWidth)
                size = qRound(size) - 1;
        }
        const QFont font = helvetica(size, true);
        painter.setFont(font);
        painter.setPen(textColor);
        QRectF textRect(textLeft, frame.top(), textWidth, frame.height());
        // Centred text uses the whole content width, so it sits in the middle of the row whatever
        // image or switch the row has.
        if (horizontal & Qt::AlignHCenter)
            textRect = QRectF(content.left(), frame.top(), content.width(), frame.height());
        const QString text = QFontMetricsF(font).elidedText(cell.text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, int(horizontal | Qt::AlignVCenter), text);
    } else {
        const QFont textFont = helvetica(16, true);
        const QFont detailFont = helvetica(13, false);
        const QFontMetricsF textMetrics(textFont);
        const QFontMetricsF detailMetrics(detailFont);
        // The two lines are centred as one block. If they are 19 and 15 high in a row of 44, the
        // block is 34 high and starts 5 below the row's top. In a lower row it sticks out evenly
        // and the clip cuts it.
        const qreal total = textMetrics.height() + detailMetrics.height();
        const qreal top = frame.top() + (frame.height() - total) / 2;
        painter.setFont(textFont);
        painter.setPen(textColor);
        painter.drawText(QRectF(textLeft, top, textWidth, textMetrics.height()), int(horizontal | Qt::AlignVCenter),
                         textMetrics.elidedText(cell.text, Qt::ElideRight, textWidth));
        painter.setFont(detailFont);
        painter.setPen(detailColor);
        painter.drawText(QRectF(textLeft, top + textMetrics.height(), textWidth, detailMetrics.height()),
                         int(horizontal | Qt::AlignVCenter),
                         detailMetrics.elidedText(cell.detail, Qt::ElideRight, textWidth));
    }

    if (cell.hasCheckmark()) {
        // Placed from the frame's right edge, not the content's, which already ends 20 earlier.
        // The strokes run from 21 to 9 pixels before the edge.
        const QPointF c(frame.right() - 15, frame.center().y());
        painter.setPen(
            QPen(selected ? QColor(Qt::white) : value1Blue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF(QVector<QPointF>{c + QPointF(-6, 0), c + QPointF(-2, 5), c + QPointF(6, -6)}));
    }
    if (cell.hasDisclosureIndicator()) {
        // The arrow's tip is 13 pixels before the row's right edge and its arms begin 17.5 before
        // it, within the strip contentRect leaves free.
        const QPointF tip(frame.right() - 13, frame.center().y());
        painter.setPen(QPen(selected ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80), 3, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.drawPolyline(QPolygonF(QVector<QPointF>{tip + QPointF(-4.5, -4.5), tip, tip + QPointF(-4.5, 4.5)}));
    }
    // The clip ends here because the keyboard outline below is 2 pixels wide and centred on the
    // shape's edge; clipped, it would lose its outer half.
    painter.restore();

    if (m_keyboardFocusShown && m_currentRow == row.indexPath && m_content->hasFocus()) {
        // Where the keyboard is.
        painter.save();
        painter.setPen(QPen(Artwork::keyboardFocusColor(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.restore();
    }
}
