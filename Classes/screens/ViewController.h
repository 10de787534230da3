#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "screens/BarButtonItem.h"

class ActionSheetPresenter;
class NavigationController;

// A screen of a navigation stack: a title and a right button for the navigation bar, a view made on
// first use, and the appearance calls the stack makes. Screens are owned by their stack.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const std::optional<BarButtonItem>& rightBarButtonItem() const { return m_rightBarButtonItem; }
    void setRightBarButtonItem(const std::optional<BarButtonItem>& item);

    // The stack the screen is on, or nullptr.
    NavigationController* navigationController() const { return m_navigationController; }
    ActionSheetPresenter* actionSheetPresenter() const;

    // The screen's widget, made by loadView() on first use.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    bool isVisible() const { return m_visible; }

    // Called by the stack around showing and hiding the screen.
    virtual void viewWillAppear(bool animated);
    virtual void viewWillDisappear(bool animated);

signals:
    // The title or the right button changed: the navigation bar redraws.
    void navigationItemChanged();

protected:
    virtual QWidget* loadView();
    // Framework work just before viewWillAppear (a table drops its highlighted row).
    virtual void prepareForAppearance() {}

private:
    friend class NavigationController;
    void beginAppearance(bool animated);
    void beginDisappearance(bool animated);

    QString m_title;
    std::optional<BarButtonItem> m_rightBarButtonItem;
    NavigationController* m_navigationController = nullptr;
    QPointer<QWidget> m_view;
    bool m_visible = false;
};
