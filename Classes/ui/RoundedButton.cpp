/*
 * Replaces the look of QPushButton with its own painting, while the base class still handles
 * presses, keys and clicks. paintEvent() reads isDown(), the focus and the title afresh each time,
 * so no drawing state is kept.
 */
#include "ui/RoundedButton.h"

#include <QPainter>
#include <QPainterPath>

RoundedButton::RoundedButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focus rim is 2 wide and centred on this edge, so an inset of 1 keeps it whole within the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(frame, 9, 9);
    const bool down = isDown();
    if (down) {
        QLinearGradient pressed(frame.topLeft(), frame.bottomLeft());
        pressed.setColorAt(0, QColor(0x4a, 0x8c, 0xf6));
        pressed.setColorAt(1, QColor(0x1a, 0x5c, 0xd8));
        painter.fillPath(shape, pressed);
    } else {
        painter.fillPath(shape, Qt::white);
    }
    painter.setPen(QPen(hasFocus() ? QColor(0x2c, 0x9c, 0xf0) : QColor(0x8a, 0x8a, 0x8a), hasFocus() ? 2 : 1));
    painter.drawPath(shape);

    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(down ? Qt::white : QColor(0x32, 0x4f, 0x85));
    painter.drawText(frame, Qt::AlignCenter, text());
}
