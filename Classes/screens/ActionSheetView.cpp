/*
 * Shows an ActionSheet as a dimmed layer over its window, with a panel of buttons along the bottom
 * edge. The constructor builds the panel from the sheet, measures it and shows it. Every button
 * ends in dismissWithIndex(), which hides the layer, schedules its deletion and reports the choice
 * once.
 */
#include "screens/ActionSheetView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QString buttonStyle(bool cancel) {
    const QString top = cancel ? QStringLiteral("#5a5a5a") : QStringLiteral("#fdfdfd");
    const QString bottom = cancel ? QStringLiteral("#2b2b2b") : QStringLiteral("#d9d9d9");
    const QString text = cancel ? QStringLiteral("white") : QStringLiteral("black");
    return QStringLiteral("QPushButton { border: 1px solid #1c1c1c; border-radius: 10px; min-height: 42px;"
                          " font: bold 18px 'Helvetica'; color: %3;"
                          " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }")
        .arg(top, bottom, text);
}
} // namespace

ActionSheetView::ActionSheetView(const ActionSheet& sheet, QWidget* window)
    : QWidget(window)
    , m_sheet(sheet)
    , m_panel(new QWidget(this)) {
    // The window must exist and already have its size, since the layer and the panel are laid out
    // from it here.
    setGeometry(window->rect());
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("background: rgba(40, 48, 58, 230);"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(10);
    if (!sheet.title.isEmpty()) {
        auto* title = new QLabel(m_panel);
        // Markup in a title appears as typed instead of being rendered.
        title->setTextFormat(Qt::PlainText);
        title->setText(sheet.title);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        // The panel's style has no selector and so reaches its children too; without the
        // transparent background the label would paint the translucent colour a second time.
        title->setStyleSheet(
            QStringLiteral("background: transparent; color: white; font: 14px 'Helvetica';"));
        layout->addWidget(title);
    }
    for (int i = 0; i < sheet.otherButtonTitles.size(); ++i) {
        auto* button = new QPushButton(sheet.otherButtonTitles.at(i), m_panel);
        button->setStyleSheet(buttonStyle(false));
        // `i` is captured by value, so each button reports its own position in otherButtonTitles.
        connect(button, &QPushButton::clicked, this, [this, i] { dismissWithIndex(i); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    // An empty cancel title means no cancel button, leaving just the other buttons to close the
    // sheet.
    if (!sheet.cancelButtonTitle.isEmpty()) {
        auto* cancel = new QPushButton(sheet.cancelButtonTitle, m_panel);
        cancel->setStyleSheet(buttonStyle(true));
        connect(cancel, &QPushButton::clicked, this, [this] { dismissWithIndex(ActionSheet::cancelIndex); });
        layout->addSpacing(6);
        layout->addWidget(cancel);
        m_buttons.append(cancel);
    }
    // Measured after all widgets are added. In a window 480 high, a panel of 200 starts at y =
    // 280.
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    show();
    raise();
}

void ActionSheetView::dismissWithIndex(int index) {
    // A second click can arrive before the deferred deletion runs; it must not report again.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    // Deferred because the call comes from the clicked signal of a button this view owns.
    deleteLater();
    // Runs last, with the sheet already hidden, so the handler may open another one.
    if (m_sheet.dismissed)
        m_sheet.dismissed(index);
}

void ActionSheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Alpha 110 of 255 darkens the window by about 43 percent.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}
