/*
 * Gives screens their shared behaviour: a view made on first request, a signal for title and
 * button changes, and the steps around showing and hiding.
 */
#include "screens/ViewController.h"

#include "screens/NavigationController.h"

ViewController::ViewController(QObject* parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    // The QPointer is null if Qt has already deleted the widget along with its parent, and
    // deleting null does nothing, so the view is not freed twice.
    delete m_view.data();
}

void ViewController::setTitle(const QString& title) {
    // Setting the same title again sends no signal, which spares the navigation bar a redraw.
    if (m_title == title)
        return;
    m_title = title;
    emit navigationItemChanged();
}

void ViewController::setRightBarButtonItem(const std::optional<BarButtonItem>& item) {
    m_rightBarButtonItem = item;
    emit navigationItemChanged();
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
    m_visible = true;
    // The view is made before the hooks run, so overrides find it loaded.
    view();
    prepareForAppearance();
    viewWillAppear(animated);
}

void ViewController::beginDisappearance(bool animated) {
    m_visible = false;
    viewWillDisappear(animated);
}
