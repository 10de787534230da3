/*
 * Manages a screen's view, its navigation bar settings and the notification handlers that run only
 * while it is shown. The view is created on first use and deleted with the screen. Handlers stay
 * in a list across appearances: beginAppearance() registers them and beginDisappearance() removes
 * them. They share one observer key, so a single call removes them all.
 */
#include "ui/ViewController.h"

#include "platform/NotificationCenter.h"
#include "ui/NavigationController.h"

ViewController::ViewController(QObject* parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    // The key is the address of a member, so it must be unregistered before this object's memory
    // is released.
    NotificationCenter::defaultCenter().removeObserver(&m_visibleObserverKey);
    delete m_view.data();
}

void ViewController::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit navigationItemChanged();
}

void ViewController::setRightBarButtonItem(const std::optional<BarButtonItem>& item) {
    m_rightBarButtonItem = item;
    // Emitted on every call, even for an equal item, unlike the title and style setters.
    emit navigationItemChanged();
}

void ViewController::setNavigationBarStyle(NavigationBar::Style style) {
    if (m_navigationBarStyle == style)
        return;
    m_navigationBarStyle = style;
    emit navigationItemChanged();
}

void ViewController::observeWhileVisible(const QStringList& names, std::function<void()> handler) {
    observeWhileVisible(names, [handler = std::move(handler)](const NotificationCenter::Notification&) { handler(); });
}

void ViewController::observeWhileVisible(const QStringList& names, NotificationCenter::Handler handler) {
    m_visibleObservations.push_back({names, handler});
    // On a visible screen beginAppearance() has already run, so waiting for it would leave the
    // handler silent until the next appearance.
    if (m_visible)
        startObserving(names, handler);
}

void ViewController::startObserving(const QStringList& names, const NotificationCenter::Handler& handler) {
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : names)
        center.addObserver(&m_visibleObserverKey, name, handler);
}

ActionSheetPresenter* ViewController::actionSheetPresenter() const {
    return m_navigationController ? m_navigationController->actionSheetPresenter() : nullptr;
}

QWidget* ViewController::view() {
    if (!m_view)
        m_view = loadView();
    return m_view;
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}

QWidget* ViewController::loadView() {
    auto* view = new QWidget;
    return view;
}

void ViewController::beginAppearance(bool animated) {
    // A stack shown again while its top screen is still shown (a push before the tab appeared)
    // does not make the screen appear a second time.
    if (m_visible)
        return;
    m_visible = true;
    view();
    prepareForAppearance();
    for (const VisibleObservation& observation : m_visibleObservations)
        startObserving(observation.names, observation.handler);
    // Runs last, so the subclass finds its view created, prepareForAppearance() done and the
    // listed handlers registered.
    viewWillAppear(animated);
}

void ViewController::beginDisappearance(bool animated) {
    if (!m_visible)
        return;
    m_visible = false;
    // Handlers are removed before the hook, so a notification posted from viewWillDisappear() does
    // not reach them.
    NotificationCenter::defaultCenter().removeObserver(&m_visibleObserverKey);
    viewWillDisappear(animated);
}
