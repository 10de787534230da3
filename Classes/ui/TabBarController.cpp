/*
 * Holds a row of navigation stacks, shows the selected one above a painted tab bar and tells it
 * when it comes on or goes off the screen. Mouse releases and keys both end in setSelectedIndex,
 * which swaps the visible stack. m_selected is the tab shown, while m_focusedTab is where the
 * keyboard stands; the arrows move the second without changing the first. m_appeared records
 * whether the bar itself is on screen, so stacks chosen before that are told later, by showEvent.
 */
#include "ui/TabBarController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/Artwork.h"
#include "ui/NavigationController.h"
#include "ui/accessibility/DrawnChildrenAccessible.h"

TabBarController::TabBarController(QWidget* parent)
    : QWidget(parent) {
    // Clicks do not take the keyboard from the screen; only Tab brings it to the tabs.
    setFocusPolicy(Qt::TabFocus);
}

void TabBarController::addTab(NavigationController* navigationController) {
    navigationController->setParent(this);
    if (!navigationController->actionSheetPresenter())
        navigationController->setActionSheetPresenter(m_actionSheetPresenter);
    m_tabs.append(navigationController);
    // An explicit hide keeps the stack out of sight when the tab bar is shown; Qt shows a child
    // along with its parent unless the child was hidden itself.
    navigationController->hide();
    if (m_selected < 0)
        setSelectedIndex(0);
    layoutTabs();
    update();
}

void TabBarController::setActionSheetPresenter(ActionSheetPresenter* presenter) {
    m_actionSheetPresenter = presenter;
    for (auto* tab : std::as_const(m_tabs)) {
        if (!tab->actionSheetPresenter())
            tab->setActionSheetPresenter(presenter);
    }
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    // The old stack hears that it will disappear while it is still visible and m_selected still
    // names it. With the bar off screen it was not told to appear, so it is not told to disappear
    // either.
    if (auto* old = selectedViewController()) {
        if (m_appeared)
            old->stackWillDisappear();
        old->hide();
    }
    m_selected = index;
    NavigationController* current = m_tabs.at(index);
    layoutTabs();
    // Screens appear when they reach the screen, not when the window is being put together.
    if (m_appeared)
        current->stackWillAppear();
    current->show();
    update();
}

// The flag pairs the calls: a repeated show event without a hide between them does not make the
// stack appear twice.
void TabBarController::showEvent(QShowEvent*) {
    if (m_appeared)
        return;
    m_appeared = true;
    if (auto* current = selectedViewController())
        current->stackWillAppear();
}

void TabBarController::hideEvent(QHideEvent*) {
    if (!m_appeared)
        return;
    m_appeared = false;
    if (auto* current = selectedViewController())
        current->stackWillDisappear();
}

NavigationController* TabBarController::selectedViewController() const {
    return m_selected >= 0 && m_selected < m_tabs.size() ? m_tabs.at(m_selected) : nullptr;
}

QRect TabBarController::tabRect(int index) const {
    if (m_tabs.isEmpty())
        return {};
    const int count = int(m_tabs.size());
    const int top = height() - tabBarHeight;
    // Multiplying before dividing spreads the remainder, so neighbours meet without a gap. Three
    // tabs in a width of 320 start at 0, 106 and 213 and end at 320, which makes them 106, 107 and
    // 107 wide.
    const int left = index * width() / count;
    const int right = (index + 1) * width() / count;
    return QRect(left, top, right - left, tabBarHeight);
}

void TabBarController::layoutTabs() {
    const QRect content(0, 0, width(), qMax(0, height() - tabBarHeight));
    for (auto* tab : std::as_const(m_tabs))
        tab->setGeometry(content);
}

void TabBarController::resizeEvent(QResizeEvent*) {
    layoutTabs();
}

void TabBarController::setFocusedTab(int index) {
    // Left on the first tab asks for -1 and Right on the last asks for the count; both are refused
    // here, so the keyboard stops at the ends instead of wrapping round.
    if (index < 0 || index >= m_tabs.size() || index == m_focusedTab)
        return;
    m_focusedTab = index;
    update();
    DrawnChildrenAccessible::announceFocus(this);
}

void TabBarController::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_keyboardFocusShown = true;
    // The keyboard starts on the tab that is shown.
    m_focusedTab = m_selected;
    update();
    DrawnChildrenAccessible::announceFocus(this);
}

void TabBarController::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TabBarController::keyPressEvent(QKeyEvent* event) {
    // Keys the screens leave unused come here too; only the focused tab bar takes them.
    if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        setFocusedTab(m_focusedTab - 1);
        break;
    case Qt::Key_Right:
        setFocusedTab(m_focusedTab + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        setSelectedIndex(m_focusedTab);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyboardFocusShown = true;
    update();
    event->accept();
}

void TabBarController::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (m_keyboardFocusShown) {
        m_keyboardFocusShown = false;
        update();
    }
}

void TabBarController::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_tabs.size(); ++i) {
        // The place of the release decides, not that of the press. A release above the bar lies in
        // no tab's rectangle and changes nothing.
        if (tabRect(i).contains(event->pos())) {
            setSelectedIndex(i);
            return;
        }
    }
}

void TabBarController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bar(0, height() - tabBarHeight, width(), tabBarHeight);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, QColor(0x3a, 0x3a, 0x3a));
    // The two stops at 0.5 and 0.51 lie so close together that the gradient breaks into a visible
    // edge halfway down the bar.
    fill.setColorAt(0.5, QColor(0x1a, 0x1a, 0x1a));
    fill.setColorAt(0.51, QColor(0x0a, 0x0a, 0x0a));
    fill.setColorAt(1, QColor(0x00, 0x00, 0x00));
    painter.fillRect(bar, fill);

    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRect r = tabRect(i);
        const bool selected = i == m_selected;
        if (selected) {
            const QRectF glow = QRectF(r).adjusted(3, 2, -3, -2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 38));
            painter.drawRoundedRect(glow, 4, 4);
        }
        const QImage icon = Artwork::image(m_tabs.at(i)->tabImageName());
        if (!icon.isNull()) {
            // Tab icons are shapes: their alpha is painted in the tab's colour.
            QImage tinted(icon.size(), QImage::Format_ARGB32_Premultiplied);
            tinted.fill(selected ? QColor(0x2c, 0x9c, 0xf0) : QColor(0x99, 0x99, 0x99));
            QPainter tint(&tinted);
            // DestinationIn keeps the colour already filled in and multiplies it by the icon's
            // alpha, so the icon's own colours do not show.
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, icon);
            tint.end();
            // The icon is fitted into 30 by 30 with its proportions kept: 60 by 40 becomes 30 by
            // 20.
            const QSizeF size = QSizeF(icon.size()).scaled(30, 30, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.center().x() - size.width() / 2, r.top() + 3, size.width(), size.height()),
                              tinted);
        }
        painter.setPen(selected ? Qt::white : QColor(0x99, 0x99, 0x99));
        // QRect::bottom() is the last row inside the rectangle, 48 below the top of a 49-pixel
        // tab. The title therefore starts at 34, just under an icon that can reach from 3 to 33.
        painter.drawText(QRect(r.left(), r.bottom() - 14, r.width(), 12), Qt::AlignCenter, m_tabs.at(i)->tabTitle());
        if (m_keyboardFocusShown && hasFocus() && i == m_focusedTab) {
            // Where the keyboard is.
            painter.setPen(QPen(Artwork::keyboardFocusColor(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 5, 5);
        }
    }
}
