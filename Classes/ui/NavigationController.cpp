/*
 * Keeps a list of screens whose last entry is the visible one, with the bar across the top and a
 * content widget below it that holds the screens' views. Pushes and pops change m_stack first and
 * then go through transition(), which tells the two screens involved, refreshes the bar from the
 * new stack, and either swaps the views at once or slides them. A new transition or a resize first
 * drives a running slide to its end, so two never overlap.
 */
#include "ui/NavigationController.h"

#include <QKeyEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "ui/Artwork.h"
#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : QWidget(parent)
    , m_bar(new NavigationBar(this))
    , m_content(new QWidget(this)) {
    m_bar->setBackAction([this] { popViewController(true); });
    Q_ASSERT(rootViewController);
    rootViewController->setParent(this);
    rootViewController->m_navigationController = this;
    m_stack.append(rootViewController);
    QWidget* view = rootViewController->view();
    view->setParent(m_content);
    // setParent() hides a widget, so the view has to be shown again. Its geometry comes later,
    // from resizeEvent().
    view->show();
    connect(rootViewController, &ViewController::navigationItemChanged, this, &NavigationController::updateBar);
    updateBar();
}

NavigationController::~NavigationController() {
    // Stopping short of the end does not emit finished, so the cleanup handler stays out of the
    // destruction. Screens popped in mid-slide are still children and go with this object.
    if (m_animation)
        m_animation->stop();
    // Screens go before the widgets their views live in.
    const auto stack = m_stack;
    // Emptied before the deletions, so a screen calling back meanwhile finds no top screen and
    // updateBar() returns early.
    m_stack.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        delete *it;
}

// Only the top screen is told, without animation; the ones below it are covered. The constructor
// does not announce the root, so its first appearance comes through here.
void NavigationController::stackWillAppear() {
    if (auto* top = topViewController())
        top->beginAppearance(false);
}

void NavigationController::stackWillDisappear() {
    if (auto* top = topViewController())
        top->beginDisappearance(false);
}

// A null screen, or one already in the stack, is ignored and keeps its parent.
void NavigationController::pushViewController(ViewController* viewController, bool animated) {
    if (!viewController || m_stack.contains(viewController))
        return;
    ViewController* from = topViewController();
    viewController->setParent(this);
    viewController->m_navigationController = this;
    m_stack.append(viewController);
    connect(viewController, &ViewController::navigationItemChanged, this, &NavigationController::updateBar);
    transition(from, viewController, true, animated, {});
}

void NavigationController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_stack.size() > 1) {
        m_bar->pressBackButton();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

ViewController* NavigationController::popViewController(bool animated) {
    if (m_stack.size() < 2)
        return nullptr;
    ViewController* from = m_stack.takeLast();
    transition(from, topViewController(), false, animated, {from});
    return from;
}

// With A, B and C stacked, C leaves, A returns, and both B and C are handed over for deletion.
// Only C is told it disappears, since B was covered already.
void NavigationController::popToRootViewController(bool animated) {
    if (m_stack.size() < 2)
        return;
    ViewController* from = m_stack.last();
    QList<ViewController*> removed = m_stack.mid(1);
    m_stack = m_stack.mid(0, 1);
    transition(from, m_stack.first(), false, animated, removed);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool forward, bool animated,
                                      QList<ViewController*> removed) {
    // Must come first: popping B while it still slides in over A would otherwise let the older
    // handler hide A after it had come back.
    finishAnimation();
    if (from)
        from->beginDisappearance(animated);
    for (ViewController* screen : removed) {
        // A popped screen may live until the slide ends; a title change in that time must not
        // reach the bar.
        disconnect(screen, nullptr, this, nullptr);
        screen->m_navigationController = nullptr;
    }
    QWidget* toView = to->view();
    toView->setParent(m_content);
    to->beginAppearance(animated);
    updateBar();

    const QRect area = m_content->rect();
    QWidget* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // Runs once the old view is no longer needed. The QPointer covers a view destroyed in the
    // meantime, and deleteLater() lets a screen whose own handler asked for the pop return from it
    // first.
    auto finish = [fromView = QPointer<QWidget>(fromView), removed] {
        if (fromView)
            fromView->hide();
        for (ViewController* screen : removed)
            screen->deleteLater();
    };

    if (!animated || !isVisible() || !fromView) {
        toView->setGeometry(area);
        toView->show();
        toView->raise();
        finish();
        return;
    }

    const int width = area.width();
    // At width 320 a push brings the new view from 320 to 0 while the old one goes to -160; a pop
    // brings the lower view from -320 and sends the old one to 320.
    toView->setGeometry(area.translated(forward ? width : -width, 0));
    toView->show();
    toView->raise();
    auto* group = new QParallelAnimationGroup(this);
    // No start value is set, so the slide begins at the view's current position, which must be in
    // place before start().
    auto* in = new QPropertyAnimation(toView, "pos", group);
    in->setDuration(animationMilliseconds);
    in->setEasingCurve(QEasingCurve::OutCubic);
    in->setEndValue(area.topLeft());
    group->addAnimation(in);
    auto* out = new QPropertyAnimation(fromView, "pos", group);
    out->setDuration(animationMilliseconds);
    out->setEasingCurve(QEasingCurve::OutCubic);
    out->setEndValue(area.topLeft() + QPoint(forward ? -width / 2 : width, 0));
    group->addAnimation(out);
    connect(group, &QParallelAnimationGroup::finished, this, [finish, toView = QPointer<QWidget>(toView), area] {
        if (toView)
            toView->move(area.topLeft());
        finish();
    });
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationController::finishAnimation() {
    if (m_animation) {
        // Jump to the end so the finished handler tidies up before the next transition.
        m_animation->setCurrentTime(m_animation->totalDuration());
        // Reaching the end already stops the group, but it is deleted later and may still be
        // pointed to; a second stop() does nothing.
        if (m_animation)
            m_animation->stop();
    }
}

bool NavigationController::isAnimating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

ViewController* NavigationController::topViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

ViewController* NavigationController::rootViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.first();
}

QList<ViewController*> NavigationController::viewControllers() const {
    return m_stack;
}

void NavigationController::setBackgroundImageName(const QString& name) {
    if (name == m_backgroundImageName)
        return;
    m_backgroundImageName = name;
    m_backgroundTile = name.isEmpty() ? QImage() : Artwork::image(name);
    update();
}

void NavigationController::updateBar() {
    ViewController* top = topViewController();
    if (!top)
        return;
    m_bar->setStyle(top->navigationBarStyle());
    m_bar->setTitle(top->title());
    m_bar->setRightItem(top->rightBarButtonItem());
    // The back button carries the title of the screen underneath; the root has none and passes
    // nullopt.
    if (m_stack.size() > 1)
        m_bar->setBackTitle(m_stack.at(m_stack.size() - 2)->title());
    else
        m_bar->setBackTitle(std::nullopt);
}

QRect NavigationController::contentRect() const {
    return QRect(0, NavigationBar::height, width(), qMax(0, height() - NavigationBar::height));
}

void NavigationController::resizeEvent(QResizeEvent*) {
    m_bar->setGeometry(0, 0, width(), NavigationBar::height);
    m_content->setGeometry(contentRect());
    // A slide's end points were computed for the old size. Covered views are left alone, since
    // transition() sizes them when they return.
    finishAnimation();
    if (auto* top = topViewController())
        top->view()->setGeometry(m_content->rect());
}

void NavigationController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentRect();
    if (m_backgroundTile.isNull())
        painter.fillRect(area, QColor(0xc5, 0xcc, 0xd4));
    else
        painter.fillRect(area, QBrush(m_backgroundTile));
}
