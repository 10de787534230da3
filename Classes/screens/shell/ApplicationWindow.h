#pragma once

#include <QWidget>

#include "platform/AlertPresenter.h"
#include "ui/ActionSheetPresenter.h"

class StatusBarView;
class TabBarController;

// The application's one window: a phone-shaped 320 × 480 point frame (it may be made larger)
// with the black status bar at the top and the tab bar controller filling the rest. Alerts and
// action sheets are shown over the whole of it.
class ApplicationWindow : public QWidget, public AlertPresenter, public ActionSheetPresenter {
    Q_OBJECT
public:
    static constexpr QSize phoneSize{320, 480};

    explicit ApplicationWindow(QWidget* parent = nullptr);

    // Takes the tab bar controller as the window's content.
    void setTabBarController(TabBarController* tabBarController);
    TabBarController* tabBarController() const { return m_tabBarController; }
    StatusBarView* statusBar() const { return m_statusBar; }

    void showActionSheet(const ActionSheet& sheet) override;
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    // The alerts and action sheets on screen, oldest first.
    QList<QWidget*> overlays() const;
    // Takes every alert and action sheet away (an action sheet as if cancelled).
    void dismissOverlays();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StatusBarView* m_statusBar;
    TabBarController* m_tabBarController = nullptr;
};
