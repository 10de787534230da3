/*
 * Covers the window with a dimmed layer and lines up a sheet's title and buttons in a panel along
 * the bottom. The constructor builds, places and shows everything from its own copy of the sheet,
 * adding the buttons in the order destructive, others, cancel. A click leads to
 * dismissWithButtonTitle, which hides the view, schedules its deletion and then reports the title
 * to the sheet's callback.
 */
#include "ui/ActionSheetView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
enum class ButtonKind { Other, Destructive, Cancel };

QString buttonStyle(ButtonKind kind) {
    struct Look {
        const char* top;
        const char* bottom;
        const char* text;
    };
    // Indexed by ButtonKind, so the rows must stay in the enum's order.
    static const Look looks[] = {
        {"#fdfdfd", "#d9d9d9", "black"}, // other
        {"#e8585a", "#b3181b", "white"}, // destructive
        {"#5a5a5a", "#2b2b2b", "white"}, // cancel
    };
    const Look& look = looks[int(kind)];
    return QStringLiteral("QPushButton { border: 1px solid #1c1c1c; border-radius: 10px; min-height: 42px;"
                          " font: bold 18px 'Helvetica'; color: %3;"
                          " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }")
        .arg(QLatin1String(look.top), QLatin1String(look.bottom), QLatin1String(look.text));
}
} // namespace

ActionSheetView::ActionSheetView(const ActionSheet& sheet, QWidget* window)
    : QWidget(window)
    , m_sheet(sheet)
    , m_panel(new QWidget(this)) {
    setGeometry(window->rect());
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("background: rgba(40, 48, 58, 230);"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(10);
    if (!sheet.title.isEmpty()) {
        auto* title = new QLabel(m_panel);
        // Set before the text, so that a title holding markup is shown literally.
        title->setTextFormat(Qt::PlainText);
        title->setText(sheet.title);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        // The panel's style sheet has no selector and so reaches its children; without the
        // transparent background the label would paint the translucent colour a second time.
        title->setStyleSheet(QStringLiteral("background: transparent; color: white; font: 14px 'Helvetica';"));
        layout->addWidget(title);
    }
    auto addButton = [this, layout](const QString& title, ButtonKind kind) {
        auto* button = new QPushButton(title, m_panel);
        button->setStyleSheet(buttonStyle(kind));
        connect(button, &QPushButton::clicked, this, [this, title] { dismissWithButtonTitle(title); });
        if (kind == ButtonKind::Cancel)
            layout->addSpacing(6);
        layout->addWidget(button);
        m_buttons.append(button);
    };
    if (!sheet.destructiveButtonTitle.isEmpty())
        addButton(sheet.destructiveButtonTitle, ButtonKind::Destructive);
    for (const QString& title : sheet.otherButtonTitles)
        addButton(title, ButtonKind::Other);
    if (!sheet.cancelButtonTitle.isEmpty())
        addButton(sheet.cancelButtonTitle, ButtonKind::Cancel);
    // With a 480 high window and a 200 high panel, the panel starts at y 280.
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    show();
    raise();
}

void ActionSheetView::dismissWithButtonTitle(const QString& title) {
    // Deletion waits for the event loop, so a second call can still arrive; the flag keeps the
    // callback to one run.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    deleteLater();
    if (m_sheet.dismissed)
        m_sheet.dismissed(title);
}

void ActionSheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}
