/*
 * Dims the window and centres over it a box with a title, a message and one button. The
 * constructor fills the box's layout first, because the wrapped texts decide the height, then
 * sizes and shows it. Pressing the button calls dismiss, which reports no choice back: it hides
 * the view and schedules its deletion.
 */
#include "ui/AlertView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The box: a dark blue, translucent rounded panel with a white rim.
class AlertBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The 2 wide rim reaches 1 beyond its path on both sides, so an inset of 1.5 keeps it
        // inside the widget.
        box.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(0x36, 0x4e, 0x86, 240));
        fill.setColorAt(1, QColor(0x0c, 0x1f, 0x52, 240));
        painter.fillPath(box, fill);
        painter.setPen(QPen(QColor(255, 255, 255, 220), 2));
        painter.drawPath(box);
    }
};

QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}
} // namespace

AlertView::AlertView(const QString& title, const QString& message, const QString& button, QWidget* window)
    : QWidget(window)
    , m_title(title)
    , m_message(message)
    , m_box(new AlertBox(this))
    , m_button(new QPushButton(button, m_box)) {
    setGeometry(window->rect());
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(16, 16, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(title, QStringLiteral("color: white; font: bold 17px 'Helvetica';"), m_box));
    layout->addWidget(plainLabel(message, QStringLiteral("color: white; font: 15px 'Helvetica';"), m_box));
    layout->addSpacing(6);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #1b2a4e; border-radius: 8px; min-height: 40px; color: white;"
                       " font: bold 17px 'Helvetica'; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #8b9cc0, stop:0.5 #4d6391, stop:0.51 #3c5283, stop:1 #425a8e); }"));
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &AlertView::dismiss);
    // A 320 wide window gives the full 284, a 300 wide one 280, which leaves 10 on either side.
    const int boxWidth = qMin(284, width() - 20);
    m_box->setFixedWidth(boxWidth);
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the chosen
    // width.
    const int boxHeight = layout->totalHeightForWidth(boxWidth);
    m_box->setGeometry((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);
    show();
    raise();
}

// Deletion is deferred because the call can come from the clicked signal of a button this view
// owns.
void AlertView::dismiss() {
    hide();
    deleteLater();
}

void AlertView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}
