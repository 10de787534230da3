/*
 * Lays out and draws a table whose contents come from its TableViewController, and turns clicks
 * into row selections. A reload asks the controller for titles, cells and heights, stores them as
 * rows and headers in content coordinates, builds the switches and text fields from those rows and
 * requests a repaint. Painting, hit testing and the geometry queries read this stored copy, while
 * style, selection and background are asked from the controller during painting. New data
 * therefore shows only after a reload, which a change of width also causes.
 */
#include "screens/TableView.h"

#include <cmath>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "screens/Artwork.h"
#include "screens/SwitchControl.h"
#include "screens/TableViewController.h"
#include "screens/TangentArc.h"

namespace {
// Inset on both sides of grouped rows and headers: a table 320 wide has rows 300 wide.
constexpr qreal groupedMargin = 10;
constexpr qreal groupedRadius = 8;
constexpr qreal groupedHeaderHeight = 36;
// Gap above the first grouped section and below each grouped section that shows a title or rows.
constexpr qreal sectionSpacing = 10;
constexpr qreal plainHeaderHeight = 22;
constexpr qreal accessoryWidth = 20;

const QColor groupedBackground(0xc5, 0xcc, 0xd4);
const QColor groupBorder(0xab, 0xab, 0xab);
const QColor separator(0xe0, 0xe0, 0xe0);
const QColor detailGrey(0x80, 0x80, 0x80);
const QColor headerText(0x4c, 0x56, 0x6c);

QFont helvetica(qreal pixelSize, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    return font;
}

// Draws what the table view lays out, and turns clicks into row touches.
class TableContent : public QWidget {
public:
    explicit TableContent(TableView* table)
        : QWidget(table)
        , m_table(table) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_table->paintContent(painter, event->rect());
    }
    // The row is remembered by index path, not by pointer, because a reload between press and
    // release rebuilds the rows and would leave the pointer dangling.
    void mousePressEvent(QMouseEvent* event) override {
        const auto* row = m_table->rowAt(event->pos());
        m_pressed = row ? std::optional<IndexPath>(row->indexPath) : std::nullopt;
    }
    // A click counts only when press and release hit the same row, so dragging off the row cancels
    // it. The remembered press is cleared before the controller runs, so nothing is left over from
    // this click whatever the selection sets off.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto* row = m_table->rowAt(event->pos());
        const auto pressed = m_pressed;
        m_pressed.reset();
        if (row && pressed && row->indexPath == *pressed)
            m_table->controller()->selectRowAtIndexPath(row->indexPath);
    }

private:
    TableView* m_table;
    // Empty when the press hit no row, for example a header or a gap between sections.
    std::optional<IndexPath> m_pressed;
};
} // namespace

TableView::TableView(TableViewController* controller, QWidget* parent)
    : QScrollArea(parent)
    , m_controller(controller) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A slim scroll indicator rather than a desktop scroll bar.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 110); border-radius: 2px; min-height: 20px; "
        "}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // layoutRows sets the size of the content itself; a resizable widget would be sized by the
    // scroll area instead.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content = new TableContent(this);
    setWidget(m_content);
    // QScrollArea makes its widget paint a background; rows alone are painted, the rest shows
    // whatever lies behind the table.
    m_content->setAutoFillBackground(false);
    // This needs m_content, and it already asks the controller for its sections and cells, so the
    // controller must be able to answer when the table is made.
    reload();
}

TableView::~TableView() {
    // A field losing focus while the table goes away must not call back into a screen that is
    // being destroyed.
    for (auto& [indexPath, control] : m_controls)
        control->blockSignals(true);
}

void TableView::reload() {
    // The controls are placed by the row rectangles, so the layout has to come first.
    layoutRows();
    rebuildControls();
    m_content->update();
}

void TableView::scrollToTop() {
    verticalScrollBar()->setValue(0);
}

// Nothing is animated and the arguments are not used: paintRow asks the controller which row is
// selected, so a repaint is enough to show the change.
void TableView::fadeOutSelection(const IndexPath&, bool) {
    m_content->update();
}

void TableView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The table may have been laid out before it got its final width, so that is checked when it
    // is shown.
    if (!qFuzzyCompare(m_laidOutWidth, qreal(viewport()->width())))
        reload();
}

void TableView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A reload replaces the switches and text fields, so it is kept to real changes of width. When
    // only the height changes, a field that is being edited stays in place.
    if (!qFuzzyCompare(m_laidOutWidth, qreal(viewport()->width())))
        reload();
}

void TableView::layoutRows() {
    m_rows.clear();
    m_headers.clear();
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    // A viewport without a width is laid out as if it were 320 wide. m_laidOutWidth still takes
    // the real value, 0, so the first true width differs from it and causes a new layout, even if
    // it is 320.
    const qreal width = viewport()->width() > 0 ? viewport()->width() : 320;
    m_laidOutWidth = viewport()->width();
    const qreal x = grouped ? groupedMargin : 0;
    const qreal rowWidth = grouped ? width - 2 * groupedMargin : width;
    qreal y = grouped ? sectionSpacing : 0;

    const int sections = m_controller->numberOfSections();
    // y runs down the content as headers and rows are stacked. A grouped section with a title and
    // two rows of 44 has its header at 10 and its rows at 46 and 90; the rows end at 134 and the
    // next section starts at 144.
    for (int section = 0; section < sections; ++section) {
        const QString title = m_controller->titleForHeaderInSection(section);
        if (!title.isEmpty()) {
            const qreal height = grouped ? groupedHeaderHeight : plainHeaderHeight;
            m_headers.push_back({QRectF(x, y, rowWidth, height), title});
            y += height;
        }
        const int rows = m_controller->numberOfRowsInSection(section);
        for (int row = 0; row < rows; ++row) {
            const IndexPath indexPath{section, row};
            RowLayout layout;
            layout.indexPath = indexPath;
            layout.cell = m_controller->cellForRowAtIndexPath(indexPath);
            const qreal height = m_controller->heightForRowAtIndexPath(indexPath);
            layout.frame = QRectF(x, y, rowWidth, height);
            // A row that is alone in its section is both first and last, so all four of its
            // corners are rounded.
            layout.firstInSection = row == 0;
            layout.lastInSection = row == rows - 1;
            m_rows.push_back(std::move(layout));
            y += height;
        }
        // A section with neither title nor rows adds no gap, otherwise it would show as a double
        // space.
        if (grouped && (rows > 0 || !title.isEmpty()))
            y += sectionSpacing;
    }
    // The height is rounded up so that a fractional last row is not cut off.
    m_content->resize(int(width), int(std::ceil(y)));
}

void TableView::rebuildControls() {
    // A reload can be started from a control's own signal, so the old controls are hidden now and
    // deleted later, when the event loop runs again; deleting the sender inside its signal could
    // crash. Signals are blocked first because hiding a field that has the focus would otherwise
    // report the end of editing to the screen.
    for (auto& [indexPath, control] : m_controls) {
        control->blockSignals(true);
        control->hide();
        control->deleteLater();
    }
    m_controls.clear();

    for (const auto& row : m_rows) {
        const QRectF content = contentRectForRow(row.indexPath);
        if (row.cell.toggle) {
            auto* control = new SwitchControl(m_content);
            // The state is set before the signal is connected, so filling in the starting value
            // does not call the screen's callback.
            control->setChecked(row.cell.toggle->on);
            // The origin given by the cell is relative to the row's content area.
            control->move((content.topLeft() + row.cell.toggle->origin).toPoint());
            // The callback is copied because row refers into m_rows, which the next layout clears
            // while the control may still exist.
            const auto changed = row.cell.toggle->changed;
            connect(control, &SwitchControl::toggled, control, [changed](bool on) {
                if (changed)
                    changed(on);
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            control->show();
            m_controls.emplace_back(row.indexPath, control);
        }
        if (row.cell.textField) {
            const auto& spec = *row.cell.textField;
            auto* field = new QLineEdit(m_content);
            field->setObjectName(QStringLiteral("tag%1").arg(spec.tag));
            field->setProperty("tag", spec.tag);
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
            // In a row that ends at 90 the field ends at 89 at the latest, which leaves the line
            // at the row's edge uncovered.
            frame.setBottom(qMin(frame.bottom(), row.frame.bottom() - 1));
            frame.setRight(qMin(frame.right(), row.frame.right() - 2));
            field->setGeometry(frame.toRect());
            const auto ended = spec.editingEnded;
            connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
            // QLineEdit reports editingFinished for Return as well as for loss of focus, so the
            // text is handed over either way.
            connect(field, &QLineEdit::editingFinished, field, [field, ended] {
                if (ended)
                    ended(field->text());
            });
            field->show();
            m_controls.emplace_back(row.indexPath, field);
        }
    }
}

QRectF TableView::rectForRow(const IndexPath& indexPath) const {
    for (const auto& row : m_rows) {
        if (row.indexPath == indexPath)
            return row.frame;
    }
    return {};
}

QRectF TableView::contentRectForRow(const IndexPath& indexPath) const {
    for (const auto& row : m_rows) {
        if (row.indexPath != indexPath)
            continue;
        QRectF content = row.frame;
        // The arrow takes 20 pixels at the right: a row 300 wide keeps 280 for its image, text and
        // controls.
        if (row.cell.hasDisclosureIndicator())
            content.setRight(content.right() - accessoryWidth);
        return content;
    }
    return {};
}

// The result points into m_rows, so it is valid only until the next reload. Headers and gaps give
// nullptr.
const TableView::RowLayout* TableView::rowAt(const QPointF& contentPoint) const {
    for (const auto& row : m_rows) {
        if (row.frame.contains(contentPoint))
            return &row;
    }
    return nullptr;
}

// When a row has both a switch and a text field, the switch is returned, because rebuildControls
// adds it first.
QWidget* TableView::controlForRow(const IndexPath& indexPath) const {
    for (const auto& [path, control] : m_controls) {
        if (path == indexPath)
            return control;
    }
    return nullptr;
}

void TableView::paintContent(QPainter& painter, const QRect& exposed) const {
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    // A transparent table paints no background, so a picture behind it shows between the rows.
    if (!m_controller->backgroundTransparent())
        painter.fillRect(exposed, grouped ? groupedBackground : QColor(Qt::white));
    painter.setRenderHint(QPainter::Antialiasing);

    for (const auto& header : m_headers) {
        if (!header.frame.intersects(exposed))
            continue;
        if (grouped) {
            painter.setFont(helvetica(17, true));
            // A translucent white copy goes under the title to make it look engraved. Moving only
            // the top edge by 1 shifts the vertically centred text down by half a pixel.
            painter.setPen(QColor(255, 255, 255, 160));
            painter.drawText(header.frame.adjusted(9, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             header.title);
            painter.setPen(headerText);
            painter.drawText(header.frame.adjusted(9, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             header.title);
        } else {
            QLinearGradient fill(header.frame.topLeft(), header.frame.bottomLeft());
            fill.setColorAt(0, QColor(0x90, 0x9f, 0xac));
            fill.setColorAt(1, QColor(0xb8, 0xc2, 0xcb));
            painter.fillRect(header.frame, fill);
            painter.setFont(helvetica(17, true));
            painter.setPen(Qt::white);
            painter.drawText(header.frame.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             header.title);
        }
    }
    // Rows outside the exposed area are skipped, which keeps scrolling through a long table cheap.
    for (const auto& row : m_rows) {
        if (row.frame.intersects(exposed))
            paintRow(painter, row);
    }
}

void TableView::paintRow(QPainter& painter, const RowLayout& row) const {
    const bool grouped = m_controller->tableStyle() == TableViewController::TableStyle::Grouped;
    const TableCell& cell = row.cell;
    const QRectF frame = row.frame;
    const bool selected = m_controller->indexPathForSelectedRow() == row.indexPath;

    // The row's shape: grouped sections round the outer corners of their first and last rows.
    QPainterPath shape;
    if (grouped) {
        const qreal r = groupedRadius;
        const qreal top = row.firstInSection ? r : 0;
        const qreal bottom = row.lastInSection ? r : 0;
        // Half a pixel of inset centres the outline, 1 wide, on whole pixels so that antialiasing
        // does not blur it. A row from 46 to 90 starts at 46.5; it ends at 89.5 if it is the last,
        // and otherwise at 90 to meet the row below.
        const QRectF f = frame.adjusted(0.5, 0.5, -0.5, row.lastInSection ? -0.5 : 0);
        // Straight corners are tangent arcs of radius 0.
        shape.moveTo(f.left(), f.top() + top);
        // The path runs clockwise from the left edge, just below the top left corner.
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
        if (!row.lastInSection) {
            painter.setPen(QPen(groupBorder, 1));
            painter.drawLine(QPointF(frame.left() + 0.5, frame.bottom()),
                             QPointF(frame.right() - 0.5, frame.bottom()));
        }
    } else {
        painter.setPen(QPen(separator, 1));
        // The line is centred in the row's last line of pixels, at 43.5 for a row that ends at 44,
        // so the next row's fill does not cover half of it.
        painter.drawLine(QPointF(frame.left(), frame.bottom() - 0.5),
                         QPointF(frame.right(), frame.bottom() - 0.5));
    }
    painter.restore();

    painter.save();
    // Image and text are clipped to the rounded shape. The restore at the end lifts the clip,
    // which would otherwise hide the following rows.
    painter.setClipPath(shape);
    const QRectF content = contentRectForRow(row.indexPath);
    qreal textLeft = content.left() + 10;

    // An image held by the cell wins over an image name; with neither, the text starts at the
    // left.
    const QImage image = !cell.image.isNull()
                             ? cell.image
                             : (cell.imageName.isEmpty() ? QImage() : Artwork::image(cell.imageName));
    if (!image.isNull()) {
        QSizeF size = image.size();
        // Larger images shrink in proportion to leave about 3 pixels above and below. A row of 44
        // allows 38, so an image of 76 by 57 becomes 38 by 28.5. Smaller images keep their size,
        // and the limit never falls below 8, even in very low rows.
        const qreal maxSide = qMax<qreal>(8, frame.height() - 6);
        if (size.height() > maxSide || size.width() > maxSide)
            size.scale(maxSide, maxSide, Qt::KeepAspectRatio);
        const QRectF target(content.left() + 8, frame.top() + (frame.height() - size.height()) / 2,
                            size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        textLeft = target.right() + 10;
    }

    // The blue selection fill needs white text, so it overrides the cell's own colour.
    const QColor textColor = selected ? QColor(Qt::white) : cell.textColor.value_or(QColor(Qt::black));
    const QColor detailColor = selected ? QColor(Qt::white) : detailGrey;
    const qreal textRight = content.right() - 10;
    // A wide image in a narrow row could leave less than nothing for the text; the width then
    // stays at 0.
    const qreal textWidth = qMax<qreal>(0, textRight - textLeft);
    const Qt::Alignment horizontal = cell.textAlignment & Qt::AlignHorizontal_Mask;

    // A subtitle cell without detail is also drawn as one centred line, at 16 instead of 17. The
    // height limits the size: a row of 44 would allow 24.2, so 17 stays, while a row of 20 gets
    // 11.
    if (cell.style == TableCell::Style::Default || cell.detail.isEmpty()) {
        // Short rows (section titles) get a font that fits them.
        const qreal size =
            qMin<qreal>(cell.style == TableCell::Style::Default ? 17 : 16, frame.height() * 0.55);
        const QFont font = helvetica(size, true);
        painter.setFont(font);
        painter.setPen(textColor);
        QRectF textRect(textLeft, frame.top(), textWidth, frame.height());
        // Centred text uses the whole content width, not just the space to the right of the image.
        if (horizontal & Qt::AlignHCenter)
            textRect = QRectF(content.left(), frame.top(), content.width(), frame.height());
        const QString text = QFontMetricsF(font).elidedText(cell.text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, int(horizontal | Qt::AlignVCenter), text);
    } else {
        const QFont textFont = helvetica(16, true);
        const QFont detailFont = helvetica(13, false);
        const QFontMetricsF textMetrics(textFont);
        const QFontMetricsF detailMetrics(detailFont);
        // Both lines are centred as one block: with heights of 19 and 15 in a row of 44, the block
        // is 34 high and starts 5 below the top.
        const qreal total = textMetrics.height() + detailMetrics.height();
        const qreal top = frame.top() + (frame.height() - total) / 2;
        painter.setFont(textFont);
        painter.setPen(textColor);
        painter.drawText(QRectF(textLeft, top, textWidth, textMetrics.height()),
                         int(horizontal | Qt::AlignVCenter),
                         textMetrics.elidedText(cell.text, Qt::ElideRight, textWidth));
        painter.setFont(detailFont);
        painter.setPen(detailColor);
        painter.drawText(QRectF(textLeft, top + textMetrics.height(), textWidth, detailMetrics.height()),
                         int(horizontal | Qt::AlignVCenter),
                         detailMetrics.elidedText(cell.detail, Qt::ElideRight, textWidth));
    }

    if (cell.hasDisclosureIndicator()) {
        // The arrow is placed from the row's frame because the content area already excludes its
        // space. Its points lie 13 to 17.5 pixels from the right edge, inside the 20 kept free.
        const QPointF tip(frame.right() - 13, frame.center().y());
        painter.setPen(QPen(selected ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80), 3, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.drawPolyline(
            QPolygonF(QVector<QPointF>{tip + QPointF(-4.5, -4.5), tip, tip + QPointF(-4.5, 4.5)}));
    }
    painter.restore();
}
