/*
 * Paints a two-state switch by hand and keeps no state of its own: the checked flag of
 * QAbstractButton decides the knob's side, the track's colours and the word shown. Clicks, Space
 * and toggled() come from the base class. The key handler adds Return and Enter through click(),
 * so they take the same route as the mouse.
 */
#include "ui/SwitchControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

SwitchControl::SwitchControl(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The keyboard reaches it by Tab; a tap does not take the focus from a text field.
    setFocusPolicy(Qt::TabFocus);
    resize(defaultSize);
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget: 94 by
    // 27 leaves a frame of 93 by 26.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 5;
    const qreal knobWidth = frame.width() * 0.42;
    const bool on = isChecked();

    QPainterPath track;
    track.addRoundedRect(frame, radius, radius);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    if (on) {
        fill.setColorAt(0, QColor(0x1a, 0x6c, 0xe8));
        fill.setColorAt(1, QColor(0x5a, 0x9c, 0xf8));
    } else {
        fill.setColorAt(0, QColor(0xe2, 0xe2, 0xe2));
        fill.setColorAt(1, QColor(0xfb, 0xfb, 0xfb));
    }
    painter.fillPath(track, fill);
    painter.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
    painter.drawPath(track);

    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    const QRectF knob = on ? QRectF(frame.right() - knobWidth, frame.top(), knobWidth, frame.height())
                           : QRectF(frame.left(), frame.top(), knobWidth, frame.height());
    // The word is centred in the part the knob leaves free. With a frame 93 wide the knob takes
    // 39.06 and the word gets 53.94.
    const QRectF label = on ? QRectF(frame.left(), frame.top(), frame.width() - knobWidth, frame.height())
                            : QRectF(knob.right(), frame.top(), frame.width() - knobWidth, frame.height());
    painter.setPen(on ? Qt::white : QColor(0x7a, 0x7a, 0x7a));
    painter.drawText(label, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));

    QPainterPath knobPath;
    knobPath.addRoundedRect(knob, radius, radius);
    QLinearGradient knobFill(knob.topLeft(), knob.bottomLeft());
    knobFill.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
    knobFill.setColorAt(1, QColor(0xc8, 0xc8, 0xc8));
    painter.fillPath(knobPath, knobFill);
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    painter.drawPath(knobPath);
}

void SwitchControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
