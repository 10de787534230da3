/*
 * Lays out the status bar above the tab bar controller and covers both with alerts and action
 * sheets. No list of these overlays is kept: each is made as a child of the window and found again
 * by walking children(), which is how resizing and dismissal reach them.
 */
#include "screens/shell/ApplicationWindow.h"

#include "screens/shell/StatusBarView.h"
#include "ui/ActionSheetView.h"
#include "ui/AlertView.h"
#include "ui/TabBarController.h"

ApplicationWindow::ApplicationWindow(QWidget* parent)
    : QWidget(parent)
    , m_statusBar(new StatusBarView(this)) {
    setWindowTitle(QStringLiteral("Velmo Remote"));
    setMinimumSize(phoneSize);
    resize(phoneSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
}

void ApplicationWindow::setTabBarController(TabBarController* tabBarController) {
    // Passing the controller already held keeps it alive; a different one replaces and deletes it.
    // The new one must not be null, as it is used right below.
    if (m_tabBarController != tabBarController)
        delete m_tabBarController;
    m_tabBarController = tabBarController;
    tabBarController->setParent(this);
    tabBarController->setActionSheetPresenter(this);
    // At 320 × 480 the controller gets 320 × 460 points, starting at y = 20.
    tabBarController->setGeometry(0, StatusBarView::height, width(), height() - StatusBarView::height);
    tabBarController->show();
}

void ApplicationWindow::showActionSheet(const ActionSheet& sheet) {
    new ActionSheetView(sheet, this);
}

void ApplicationWindow::showAlert(const QString& title, const QString& message, const QString& button) {
    new AlertView(title, message, button, this);
}

QList<QWidget*> ApplicationWindow::overlays() const {
    QList<QWidget*> found;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A closed sheet may still be a hidden child awaiting deletion, so only visible ones
        // count. While the window itself is hidden, nothing does.
        if (widget && widget->isVisible() &&
            (qobject_cast<ActionSheetView*>(widget) || qobject_cast<AlertView*>(widget)))
            found.append(widget);
    }
    return found;
}

void ApplicationWindow::dismissOverlays() {
    const auto shown = overlays();
    for (QWidget* overlay : shown) {
        if (auto* sheet = qobject_cast<ActionSheetView*>(overlay))
            sheet->cancel();
        else if (auto* alert = qobject_cast<AlertView*>(overlay))
            alert->dismiss();
    }
}

void ApplicationWindow::resizeEvent(QResizeEvent*) {
    m_statusBar->setGeometry(0, 0, width(), StatusBarView::height);
    if (m_tabBarController)
        m_tabBarController->setGeometry(0, StatusBarView::height, width(), height() - StatusBarView::height);
    // Overlays take the whole window, status bar included, unlike the tab bar controller.
    const auto shown = overlays();
    for (QWidget* overlay : shown)
        overlay->setGeometry(rect());
}
