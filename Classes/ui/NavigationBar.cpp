/*
 * Draws a title bar with up to two buttons and handles touches and keys on them. The buttons are
 * not widgets: backButtonRect and rightButtonRect compute where they lie, and painting, the focus
 * outline and the mouse handling all use these rectangles. Setting either button goes through
 * buttonsChanged, which keeps the focused button and the focus policy in step with what is shown.
 * Mouse and keyboard both end in pressBackButton or pressRightButton, which run the stored
 * actions.
 */
#include "ui/NavigationBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/Artwork.h"
#include "ui/accessibility/DrawnChildrenAccessible.h"

namespace {
QFont barFont(int pixelSize) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// The bar's and its buttons' colours in each style.
struct BarColors {
    // Colours from top to bottom; paintEvent places them at 0, 0.5, 0.51 and 1, so the middle two
    // meet in a nearly hard edge.
    QColor barStops[4];
    QColor bottomLine;
    QColor buttonTop;
    QColor buttonBottom;
    QColor buttonRim;
    QColor titleShadow;
};

const BarColors& colorsFor(NavigationBar::Style style) {
    static const BarColors standard{
        {QColor(0xb0, 0xbc, 0xcd), QColor(0x88, 0x9b, 0xb3), QColor(0x80, 0x94, 0xae), QColor(0x6d, 0x84, 0xa2)},
        QColor(0x2d, 0x36, 0x42),
        QColor(0x7a, 0x92, 0xb0),
        QColor(0x3f, 0x5d, 0x86),
        QColor(0x37, 0x45, 0x5a),
        QColor(0x4a, 0x5a, 0x70)};
    static const BarColors black{
        {QColor(0x5a, 0x5a, 0x5a), QColor(0x2a, 0x2a, 0x2a), QColor(0x16, 0x16, 0x16), QColor(0x05, 0x05, 0x05)},
        QColor(0x00, 0x00, 0x00),
        QColor(0x4a, 0x4a, 0x4a),
        QColor(0x14, 0x14, 0x14),
        QColor(0x00, 0x00, 0x00),
        QColor(0x00, 0x00, 0x00)};
    return style == NavigationBar::Style::Black ? black : standard;
}
} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent) {
    // Here height is the class constant 44, which hides QWidget::height() throughout the class.
    setFixedHeight(height);
    // Clicks do not take the keyboard from the screen; only Tab brings it to a button.
    setFocusPolicy(Qt::NoFocus);
}

void NavigationBar::setStyle(Style style) {
    if (m_style == style)
        return;
    m_style = style;
    update();
}

void NavigationBar::setTitle(const QString& title) {
    m_title = title;
    update();
}

// Absent and empty differ: an absent title removes the button, an empty one leaves a button that
// reads "Back".
void NavigationBar::setBackTitle(const std::optional<QString>& backTitle) {
    m_backTitle = backTitle;
    buttonsChanged();
}

void NavigationBar::setRightItem(const std::optional<BarButtonItem>& item) {
    m_rightItem = item;
    buttonsChanged();
}

QRectF NavigationBar::backButtonRect() const {
    if (!m_backTitle)
        return {};
    const QString text = m_backTitle->isEmpty() ? QStringLiteral("Back") : *m_backTitle;
    // The 24 covers the arrow tip and the margins: a text 40 wide gives a button 64 wide. A text
    // 100 wide would need 124, so it is held at 110 and elided when painted.
    const qreal width = qMin<qreal>(QFontMetricsF(barFont(12)).horizontalAdvance(text) + 24, 110);
    return QRectF(5, 7, width, 30);
}

QRectF NavigationBar::rightButtonRect() const {
    if (!m_rightItem)
        return {};
    // Fixed width for an image or the action symbol; a text button is measured instead. On a 320
    // wide bar this one starts at x 275.
    qreal width = 40;
    if (m_rightItem->showsTitle())
        width = QFontMetricsF(barFont(12)).horizontalAdvance(m_rightItem->title) + 20;
    return QRectF(this->width() - 5 - width, 7, width, 30);
}

// The buttons are drawn before the title because their inner edges, kept in leftEdge and
// rightEdge, decide how much room the title has.
void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BarColors& colors = colorsFor(m_style);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, colors.barStops[0]);
    fill.setColorAt(0.5, colors.barStops[1]);
    fill.setColorAt(0.51, colors.barStops[2]);
    fill.setColorAt(1, colors.barStops[3]);
    painter.fillRect(rect(), fill);
    painter.setPen(colors.bottomLine);
    painter.drawLine(QPointF(0, height - 0.5), QPointF(width(), height - 0.5));

    auto drawButton = [&painter, &colors](const QPainterPath& shape) {
        QLinearGradient button(shape.boundingRect().topLeft(), shape.boundingRect().bottomLeft());
        button.setColorAt(0, colors.buttonTop);
        button.setColorAt(1, colors.buttonBottom);
        painter.fillPath(shape, button);
        painter.setPen(QPen(colors.buttonRim, 1));
        painter.drawPath(shape);
    };

    qreal leftEdge = 0;
    qreal rightEdge = width();
    if (m_backTitle) {
        const QRectF r = backButtonRect();
        QPainterPath arrow;
        arrow.moveTo(r.left(), r.center().y());
        arrow.lineTo(r.left() + 12, r.top());
        arrow.lineTo(r.right() - 5, r.top());
        arrow.quadTo(r.right(), r.top(), r.right(), r.top() + 5);
        arrow.lineTo(r.right(), r.bottom() - 5);
        arrow.quadTo(r.right(), r.bottom(), r.right() - 5, r.bottom());
        arrow.lineTo(r.left() + 12, r.bottom());
        arrow.closeSubpath();
        drawButton(arrow);
        painter.setFont(barFont(12));
        painter.setPen(Qt::white);
        const QString text = m_backTitle->isEmpty() ? QStringLiteral("Back") : *m_backTitle;
        // Leaves out the 12 wide arrow tip, so the text is centred in the button's body.
        const QRectF label = r.adjusted(12, 0, -4, 0);
        painter.drawText(label, Qt::AlignCenter,
                         QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, label.width()));
        leftEdge = r.right();
    }
    if (m_rightItem) {
        const QRectF r = rightButtonRect();
        QPainterPath shape;
        shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // An unbordered item loses its frame only when it is not a system item.
        if (m_rightItem->bordered || m_rightItem->systemItem != BarButtonItem::SystemItem::None)
            drawButton(shape);
        if (m_rightItem->showsTitle()) {
            painter.setFont(barFont(12));
            painter.setPen(Qt::white);
            painter.drawText(r, Qt::AlignCenter, m_rightItem->title);
        } else if (m_rightItem->systemItem == BarButtonItem::SystemItem::Action) {
            // The standard action symbol: a box with an arrow leaving it.
            const QPointF c = r.center();
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF(QVector<QPointF>{c + QPointF(-3, -3), c + QPointF(-8, -3),
                                                            c + QPointF(-8, 9), c + QPointF(8, 9), c + QPointF(8, 4)}));
            painter.drawLine(c + QPointF(-3, 5), c + QPointF(7, -7));
            painter.drawPolyline(
                QPolygonF(QVector<QPointF>{c + QPointF(0, -7), c + QPointF(7, -7), c + QPointF(7, 0)}));
        } else if (!m_rightItem->imageName.isEmpty()) {
            const QImage image = Artwork::image(m_rightItem->imageName);
            if (!image.isNull()) {
                QSizeF size = image.size();
                // Shrinks to fit 22 by 22 but does not enlarge: 44 by 33 becomes 22 by 16.5, while
                // 16 by 16 stays as it is.
                size.scale(qMin<qreal>(size.width(), 22), qMin<qreal>(size.height(), 22), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
            }
        }
        rightEdge = r.left();
    }

    if (m_keyboardFocusShown && hasFocus() && m_focused != Button::None) {
        // Where the keyboard is.
        const QRectF r = m_focused == Button::Back ? backButtonRect() : rightButtonRect();
        painter.setPen(QPen(Artwork::keyboardFocusColor(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 6, 6);
    }

    // The title stays centred on the bar unless the buttons leave no room for that; then it uses
    // the space between them.
    painter.setFont(barFont(20));
    const QFontMetricsF metrics(painter.font());
    // The narrower side sets the width, doubled to keep the title symmetric. On a 320 wide bar
    // with buttons ending at 69 and starting at 275, the sides are 91 and 115, so the title gets
    // (91 - 6) * 2 = 170. A wider title moves to the gap between the buttons, 275 - 69 - 12 = 194,
    // and is elided if that is still too narrow.
    const qreal centred = qMax<qreal>(0, qMin(width() / 2.0 - leftEdge, rightEdge - width() / 2.0) - 6) * 2;
    QRectF titleRect(width() / 2.0 - centred / 2, 0, centred, height);
    if (metrics.horizontalAdvance(m_title) > centred)
        titleRect = QRectF(leftEdge + 6, 0, qMax<qreal>(0, rightEdge - leftEdge - 12), height);
    const QString title = metrics.elidedText(m_title, Qt::ElideRight, titleRect.width());
    // The shadow goes first, one pixel higher, so that the white text covers it.
    painter.setPen(colors.titleShadow);
    painter.drawText(titleRect.translated(0, -1), Qt::AlignCenter, title);
    painter.setPen(Qt::white);
    painter.drawText(titleRect, Qt::AlignCenter, title);
}

// The left to right order matters: the arrow keys step through this list, and Tab enters at its
// first entry, Shift+Tab at its last.
QList<NavigationBar::Button> NavigationBar::buttons() const {
    QList<Button> shown;
    if (m_backTitle)
        shown.append(Button::Back);
    if (m_rightItem)
        shown.append(Button::Right);
    return shown;
}

// Call after either button was set or removed. If the focused button is gone, the keyboard moves
// to the first one left, or to None when the bar has no focus or no buttons.
void NavigationBar::buttonsChanged() {
    const QList<Button> shown = buttons();
    if (!shown.contains(m_focused))
        setFocusedButton(hasFocus() && !shown.isEmpty() ? shown.first() : Button::None);
    // A bar without buttons is skipped by Tab.
    setFocusPolicy(shown.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // Changing the policy does not take away focus the bar already holds, so it is passed on here.
    if (shown.isEmpty() && hasFocus())
        focusNextChild();
    update();
}

void NavigationBar::setFocusedButton(Button button) {
    if (m_focused == button)
        return;
    m_focused = button;
    update();
    // Without focus the change is only remembered; focusInEvent announces it when the keyboard
    // arrives.
    if (hasFocus())
        DrawnChildrenAccessible::announceFocus(this);
}

void NavigationBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const QList<Button> shown = buttons();
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_keyboardFocusShown = true;
    // A button focused earlier is kept if still shown. The field is set directly because
    // setFocusedButton would announce the change, and the announcement below would then be a
    // second one.
    if (!shown.isEmpty() && !shown.contains(m_focused))
        m_focused = event->reason() == Qt::BacktabFocusReason ? shown.last() : shown.first();
    update();
    DrawnChildrenAccessible::announceFocus(this);
}

// The outline is painted only while the bar has focus, so losing it needs a repaint.
void NavigationBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void NavigationBar::keyPressEvent(QKeyEvent* event) {
    const QList<Button> shown = buttons();
    // This is -1 when no button is focused, and both arrow branches then do nothing.
    const int at = int(shown.indexOf(m_focused));
    switch (event->key()) {
    case Qt::Key_Left:
        if (at > 0)
            setFocusedButton(shown.at(at - 1));
        break;
    case Qt::Key_Right:
        if (at >= 0 && at + 1 < shown.size())
            setFocusedButton(shown.at(at + 1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focused == Button::Back)
            pressBackButton();
        else if (m_focused == Button::Right)
            pressRightButton();
        break;
    default:
        // Other keys take the default handling and leave the outline as it was.
        QWidget::keyPressEvent(event);
        return;
    }
    // Reached by the handled keys, even when an arrow had nowhere to go, so these do not travel on
    // to the parent. The repaint requested by setFocusedButton comes later and already sees the
    // flag.
    m_keyboardFocusShown = true;
    event->accept();
}

// Using the mouse hides the outline but leaves the focused button as it is, so the next handled
// key continues from there.
void NavigationBar::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (m_keyboardFocusShown) {
        m_keyboardFocusShown = false;
        update();
    }
}

// The buttons act on release, by the position where the pointer is let go.
void NavigationBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_backTitle && backButtonRect().contains(event->pos()))
        pressBackButton();
    else if (m_rightItem && rightButtonRect().contains(event->pos()))
        pressRightButton();
}

// Does nothing unless both the button and an action are set.
void NavigationBar::pressBackButton() {
    if (m_backTitle && m_backAction)
        m_backAction();
}

void NavigationBar::pressRightButton() {
    if (m_rightItem && m_rightItem->action) {
        // The action may replace the button (a favourite star does): run a copy.
        const auto action = m_rightItem->action;
        action();
    }
}
