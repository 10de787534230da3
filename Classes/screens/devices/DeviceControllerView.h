#pragma once

#include <memory>

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "ui/RoundedButton.h"

class Device;
class QPropertyAnimation;
class ViewController;

// The control panel that slides down from the top of a device screen over its chart: a dark
// translucent body with the kind's controls and, hanging below its left part, a tab showing the
// device's short description. Closed, only the tab shows; open, the lower fullSize() of the body
// shows too. Dragging the tab (finger or mouse) moves the panel; lifting it decides. Each kind
// derives from it: its body height (fullSize), its controls, and how they show the device's state.
class DeviceControllerView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal tabHeight = 55;
    static constexpr qreal snapThreshold = 110;
    static constexpr qreal tabWidth = 260;

    explicit DeviceControllerView(QWidget* parent = nullptr);
    ~DeviceControllerView() override;

    // The screen that owns the panel: it receives the controls' actions and the open/closed state.
    ViewController* parentController() const { return m_parentController; }
    void setParentController(ViewController* controller) { m_parentController = controller; }

    // Not owned: the screen holds the device.
    std::shared_ptr<Device> device() const { return m_device.lock(); }
    void setDevice(const std::shared_ptr<Device>& device);

    // Asks for a redraw; kinds first copy the device's state into their controls.
    void refresh() { setNeedsDisplay(); }
    virtual void setNeedsDisplay();

    // The body without the tab, where kinds lay out their controls.
    QRectF mutableArea() const;
    // The size of the body's part shown when open.
    virtual QSizeF fullSize() const;

    // Slide the panel closed (only the tab shows) or open, and tell the screen.
    using QWidget::hide;
    using QWidget::show;
    void hide(bool animated);
    void show(bool animated);
    // The frame's y when closed and when open.
    qreal closedY() const;
    qreal openY() const;

    // Whether the controls have been made (once, when the panel first shows).
    bool controlsBuilt() const { return m_controlsBuilt; }

protected:
    // Makes the kind's controls; called once, when the panel first reaches the screen.
    virtual void buildControls() {}
    // A rounded button of the panel that calls `action` on the panel's screen when it is of the
    // kind `Screen`.
    template <typename Screen>
    RoundedButton* addButton(const QString& title, const QRectF& frame, void (Screen::*action)());

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(qreal y, bool animated);
    void dragAt(const QPointF& point);
    void releaseAt(const QPointF& point);
    bool onTab(const QPointF& point) const;
    bool controlAt(const QPointF& point) const;

    QPointer<ViewController> m_parentController;
    std::weak_ptr<Device> m_device;
    QPointer<QPropertyAnimation> m_animation;
    bool m_controlsBuilt = false;
    bool m_mouseDown = false;
};

template <typename Screen>
RoundedButton* DeviceControllerView::addButton(const QString& title, const QRectF& frame, void (Screen::*action)()) {
    auto* button = new RoundedButton(title, this);
    button->setGeometry(frame.toRect());
    button->show();
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (auto* screen = qobject_cast<Screen*>(parentController()))
            (screen->*action)();
    });
    return button;
}
