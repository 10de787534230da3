#pragma once

#include <QList>
#include <QWidget>

class ActionSheetPresenter;
class NavigationController;

// The window's content: one navigation stack per tab and the tab bar along the bottom, each tab
// showing its stack's title and icon. Tab reaches the tab bar; Left and Right move between the tabs,
// Return or Space shows the one with the keyboard.
class TabBarController : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 49;

    explicit TabBarController(QWidget* parent = nullptr);

    // The stack gets the tab bar's action-sheet presenter unless it has one of its own.
    void addTab(NavigationController* navigationController);
    // Where the stacks' screens show action sheets (the window); given to every stack, present and
    // future, that has none of its own.
    void setActionSheetPresenter(ActionSheetPresenter* presenter);
    ActionSheetPresenter* actionSheetPresenter() const { return m_actionSheetPresenter; }
    QList<NavigationController*> viewControllers() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    NavigationController* selectedViewController() const;
    QRect tabRect(int index) const;
    // The tab the keyboard is on while the tab bar has focus, -1 for none.
    int focusedTab() const { return m_focusedTab; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutTabs();
    void setFocusedTab(int index);

    QList<NavigationController*> m_tabs;
    ActionSheetPresenter* m_actionSheetPresenter = nullptr;
    int m_selected = -1;
    // Whether the selected stack was told it appears (the bar is on screen).
    bool m_appeared = false;
    int m_focusedTab = -1;
    // The focus outline shows only while the keyboard is in use.
    bool m_keyboardFocusShown = false;
};
