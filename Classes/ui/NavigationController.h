#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ActionSheetPresenter;
class NavigationBar;
class QParallelAnimationGroup;
class ViewController;

// A stack of screens under a navigation bar: push and pop (animated or not), pop to the root,
// the bar showing the top screen's title, back button and right button. The stack owns its screens
// and deletes a screen once it has been popped. The whole stack can carry a tiled background image.
class NavigationController : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMilliseconds = 300;

    explicit NavigationController(ViewController* rootViewController, QWidget* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* viewController, bool animated);
    // Returns the popped screen (deleted later), or nullptr when only the root is left.
    ViewController* popViewController(bool animated);
    void popToRootViewController(bool animated);

    ViewController* topViewController() const;
    ViewController* rootViewController() const;
    QList<ViewController*> viewControllers() const;

    // "cloth.png" behind every screen of the stack; an empty name removes the tile.
    void setBackgroundImageName(const QString& name);
    QString backgroundImageName() const { return m_backgroundImageName; }

    // Tab bar item of the stack.
    void setTabTitle(const QString& title) { m_tabTitle = title; }
    QString tabTitle() const { return m_tabTitle; }
    void setTabImageName(const QString& name) { m_tabImageName = name; }
    QString tabImageName() const { return m_tabImageName; }

    void setActionSheetPresenter(ActionSheetPresenter* presenter) { m_actionSheetPresenter = presenter; }
    ActionSheetPresenter* actionSheetPresenter() const { return m_actionSheetPresenter; }

    NavigationBar* navigationBar() const { return m_bar; }
    bool isAnimating() const;

    // The stack as a whole appears and disappears with its tab.
    void stackWillAppear();
    void stackWillDisappear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape, unused by the screen, goes back as the back button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void transition(ViewController* from, ViewController* to, bool forward, bool animated,
                    QList<ViewController*> removed);
    void updateBar();
    void finishAnimation();
    QRect contentRect() const;

    NavigationBar* m_bar;
    QWidget* m_content;
    QList<ViewController*> m_stack;
    QString m_backgroundImageName;
    QImage m_backgroundTile;
    QString m_tabTitle;
    QString m_tabImageName;
    ActionSheetPresenter* m_actionSheetPresenter = nullptr;
    QPointer<QParallelAnimationGroup> m_animation;
};
