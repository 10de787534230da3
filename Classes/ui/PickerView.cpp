/*
 * Models the wheel as one fractional number, m_position, the row under the band; painting and hit
 * testing derive from it. Dragging sets it directly, and releases, taps, keys and code all go
 * through runTo(), which animates it to a whole row. cameToRest() is the single place where
 * m_selectedRow changes, and it emits didSelectRow() only for turns made as the user. The row
 * count is applied through clampRow(), so targets stay within the list.
 */
#include "ui/PickerView.h"

#include <cmath>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "ui/accessibility/ControlAccessibility.h"

namespace {
// How far a flick runs on: the speed at release times this many seconds.
constexpr qreal flickSeconds = 0.35;
// A press that moves less than this is a tap.
constexpr qreal tapSlop = 6;
} // namespace

PickerView::PickerView(QWidget* parent)
    : QWidget(parent) {
    ControlAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    resize(defaultSize);
    // Gives the drag samples their millisecond times.
    m_clock.start();
}

// A shorter list pulls the selection back to its last row. Going through selectRow() keeps this
// from being reported.
void PickerView::setRows(const QStringList& rows) {
    m_rows = rows;
    selectRow(clampRow(m_selectedRow), false);
}

// An empty list yields 0, so the upper bound never falls below the lower one.
int PickerView::clampRow(int row) const {
    return qBound(0, row, qMax(0, int(m_rows.size()) - 1));
}

bool PickerView::isTurning() const {
    return m_dragging || (m_animation && m_animation->state() == QAbstractAnimation::Running);
}

void PickerView::selectRow(int row, bool animated) {
    row = clampRow(row);
    if (animated) {
        runTo(row, false);
        return;
    }
    if (m_animation)
        m_animation->stop();
    m_position = row;
    cameToRest(row, false);
}

void PickerView::turnToRow(int row) {
    runTo(clampRow(row), true);
}

void PickerView::runTo(int row, bool byUser) {
    if (m_animation) {
        // The handlers are cut before stopping, so an overtaken turn can neither move the wheel
        // nor report its row.
        m_animation->disconnect(this);
        m_animation->stop();
    }
    const qreal distance = std::abs(row - m_position);
    // Already there: the row is settled without an animation, before runTo() returns. A tap on the
    // resting row is therefore still reported.
    if (distance < 0.001) {
        m_position = row;
        cameToRest(row, byUser);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_position);
    animation->setEndValue(qreal(row));
    // One row takes 160 ms and five take 320; the time is held between 150 and 900, so twenty rows
    // take 900 rather than 920.
    animation->setDuration(int(qBound<qreal>(150, 120 + distance * 40, 900)));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& position) {
        m_position = position.toReal();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, row, byUser] {
        // Puts the position on the exact whole row, free of rounding from the last animated value.
        m_position = row;
        cameToRest(row, byUser);
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The selection is stored before anyone is notified, so listeners reading selectedRow() get the
// new row. Assistive tools hear only of a change, while a user's turn is reported even if it ends
// on the same row.
void PickerView::cameToRest(int row, bool byUser) {
    const bool changed = row != m_selectedRow;
    m_selectedRow = row;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Selection);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
    if (byUser)
        emit didSelectRow(row);
}

QRectF PickerView::rectForRow(int row) const {
    // At height 216 the centre is 108: with position 3, row 3 spans 88 to 128 and row 4 starts at
    // 128. Row 7 would start at 248, so it comes back empty.
    const qreal y = centreY() + (row - m_position) * rowHeight - rowHeight / 2;
    const QRectF rect(0, y, width(), rowHeight);
    return rect.intersects(QRectF(this->rect())) ? rect : QRectF();
}

void PickerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_rows.isEmpty()) {
        event->ignore();
        return;
    }
    // A press catches a running wheel where it is, possibly between rows; the release then brings
    // it to rest.
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    m_dragging = true;
    m_moved = false;
    m_pressY = event->localPos().y();
    m_positionAtPress = m_position;
    m_lastY = m_pressY;
    m_lastTime = m_clock.elapsed();
    m_velocity = 0;
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const qreal y = event->localPos().y();
    if (std::abs(y - m_pressY) > tapSlop)
        m_moved = true;
    if (!m_moved)
        return;
    // Dragging down brings the rows above into the band. Past the ends the wheel resists.
    qreal position = m_positionAtPress - (y - m_pressY) / rowHeight;
    const qreal last = qMax(0, int(m_rows.size()) - 1);
    if (position < 0)
        position /= 3;
    else if (position > last)
        position = last + (position - last) / 3;
    m_position = position;
    const qint64 now = m_clock.elapsed();
    // Two moves in the same millisecond would divide by zero. The older sample is kept, so the
    // next one covers the whole distance.
    if (now > m_lastTime) {
        // Moving 8 up within 16 ms gives 12.5 rows per second; upward is positive, towards later
        // rows.
        m_velocity = -(y - m_lastY) / rowHeight * 1000.0 / qreal(now - m_lastTime);
        m_lastY = y;
        m_lastTime = now;
    }
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    if (!m_moved) {
        // A tap turns the wheel to the row tapped.
        const qreal offset = (event->localPos().y() - centreY()) / rowHeight;
        runTo(clampRow(int(std::lround(m_position + offset))), true);
        return;
    }
    // A finger held still before lifting does not flick.
    const qreal velocity = m_clock.elapsed() - m_lastTime > 80 ? 0 : m_velocity;
    // Position 4.2 at 12.5 rows per second aims for 8.575, so row 9. Without speed it is simply
    // the nearest row.
    runTo(clampRow(int(std::lround(m_position + velocity * flickSeconds))), true);
}

void PickerView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        turnToRow(m_selectedRow - 1);
        break;
    case Qt::Key_Down:
        turnToRow(m_selectedRow + 1);
        break;
    case Qt::Key_PageUp:
        turnToRow(m_selectedRow - 5);
        break;
    case Qt::Key_PageDown:
        turnToRow(m_selectedRow + 5);
        break;
    case Qt::Key_Home:
        turnToRow(0);
        break;
    case Qt::Key_End:
        turnToRow(int(m_rows.size()) - 1);
        break;
    default:
        // Unused keys go to the base class, which leaves them for the parent widgets.
        QWidget::keyPressEvent(event);
    }
}

void PickerView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || m_rows.isEmpty()) {
        event->ignore();
        return;
    }
    // Scrolling up gives positive steps and moves towards the first row, hence the minus.
    turnToRow(m_selectedRow - steps);
}

void PickerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The wheel: white in the middle, shading towards its rims as it curves away.
    QLinearGradient drum(frame.topLeft(), frame.bottomLeft());
    drum.setColorAt(0, QColor(0x7a, 0x7a, 0x82));
    drum.setColorAt(0.2, QColor(0xf0, 0xf0, 0xf0));
    drum.setColorAt(0.8, QColor(0xf0, 0xf0, 0xf0));
    drum.setColorAt(1, QColor(0x7a, 0x7a, 0x82));
    painter.fillRect(frame, drum);

    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    // One row more than needed at either end covers partly visible rows; those off the wheel are
    // skipped in the loop.
    const int first = qMax(0, int(std::floor(m_position - centreY() / rowHeight)) - 1);
    const int last = qMin(int(m_rows.size()) - 1, int(std::ceil(m_position + centreY() / rowHeight)) + 1);
    for (int row = first; row <= last; ++row) {
        const QRectF rect = rectForRow(row);
        if (rect.isEmpty())
            continue;
        // 0 at the band and 1 at the rims, so the text fades from full black to 0.4 opacity.
        const qreal away = qMin<qreal>(1, std::abs(rect.center().y() - centreY()) / centreY());
        painter.setPen(QColor::fromRgbF(0, 0, 0, 1 - 0.6 * away));
        painter.drawText(rect.adjusted(24, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, m_rows.at(row));
    }

    // The selection band across the middle.
    const QRectF band(frame.left() + 4, centreY() - rowHeight / 2 - 2, frame.width() - 8, rowHeight + 4);
    QPainterPath bandPath;
    bandPath.addRoundedRect(band, 4, 4);
    painter.fillPath(bandPath, QColor(0x9a, 0xb4, 0xe8, 90));
    painter.setPen(QPen(hasFocus() ? QColor(0x2c, 0x9c, 0xf0) : QColor(0x6a, 0x7a, 0x9a), hasFocus() ? 2 : 1));
    painter.drawPath(bandPath);
    painter.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}
