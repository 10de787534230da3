#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/NotificationCenter.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"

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
    // The look of the navigation bar while this screen is on top (the photo screen's is black).
    NavigationBar::Style navigationBarStyle() const { return m_navigationBarStyle; }
    void setNavigationBarStyle(NavigationBar::Style style);

    // The stack the screen is on, or nullptr.
    NavigationController* navigationController() const { return m_navigationController; }
    ActionSheetPresenter* actionSheetPresenter() const;

    // The screen's widget, made by loadView() on first use.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    bool isVisible() const { return m_visible; }

    // Called by the stack around showing and hiding the screen. A screen is told once that it
    // appears and then once that it disappears, never twice in a row.
    virtual void viewWillAppear(bool animated);
    virtual void viewWillDisappear(bool animated);

    // Calls `handler` for each of the notifications `names` while the screen is visible: observed
    // from just before viewWillAppear until just before viewWillDisappear (list screens are not
    // refreshed while hidden). May be called at any time; a visible screen starts observing at once.
    void observeWhileVisible(const QStringList& names, std::function<void()> handler);
    // The same for a handler that looks at the notification (its object, say).
    void observeWhileVisible(const QStringList& names, NotificationCenter::Handler handler);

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
    void startObserving(const QStringList& names, const NotificationCenter::Handler& handler);

    struct VisibleObservation {
        QStringList names;
        NotificationCenter::Handler handler;
    };

    QString m_title;
    std::optional<BarButtonItem> m_rightBarButtonItem;
    NavigationBar::Style m_navigationBarStyle = NavigationBar::Style::Default;
    std::vector<VisibleObservation> m_visibleObservations;
    // The key of the observations made while visible, apart from any the screen makes itself.
    const char m_visibleObserverKey = 0;
    NavigationController* m_navigationController = nullptr;
    QPointer<QWidget> m_view;
    bool m_visible = false;
};
