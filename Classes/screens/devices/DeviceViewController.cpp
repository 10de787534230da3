/*
 * Picks the screen for a device's kind and runs the common one: a chart filling the view with, for
 * some kinds, a control panel on top. controllerForDevice() decides whether the panel starts open,
 * loadView() makes both parts, and viewWillAppear() gives them the device and sets the panel open
 * or closed. From there a view-refresh notification redraws everything, the subclasses' actions go
 * out through sendCommand(), and viewWillDisappear() stores the panel's state for the next visit.
 */
#include "screens/devices/DeviceViewController.h"

#include <QEvent>

#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/Chime.h"
#include "model/Controller.h"
#include "model/House.h"
#include "model/Lamp.h"
#include "model/MobileDevice.h"
#include "model/MotionSensor.h"
#include "model/Phone.h"
#include "model/Thermostat.h"
#include "model/Tivo.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/FavoriteStar.h"
#include "screens/devices/ApplianceViewController.h"
#include "screens/devices/ChimeViewController.h"
#include "screens/devices/ControllerViewController.h"
#include "screens/devices/DeviceControllerView.h"
#include "screens/devices/DeviceGraphWidgetView.h"
#include "screens/devices/DeviceWidgetView.h"
#include "screens/devices/HouseViewController.h"
#include "screens/devices/LampViewController.h"
#include "screens/devices/MotionSensorViewController.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "screens/devices/phone/MobileDeviceViewController.h"
#include "screens/devices/phone/PhoneViewController.h"
#include "screens/devices/recorder/TivoViewController.h"
#include "screens/devices/thermostat/ThermostatViewController.h"

namespace {
// False for a null device; true also for classes derived from Kind, which is why the order of the
// tests below matters.
template <typename Kind> bool isKind(const std::shared_ptr<Device>& device) {
    return std::dynamic_pointer_cast<Kind>(device) != nullptr;
}

// Kinds are tested from the most derived: a lamp is also an appliance.
DeviceViewController* makeScreen(const std::shared_ptr<Device>& device) {
    if (isKind<Lamp>(device))
        return new LampViewController;
    if (isKind<Appliance>(device))
        return new ApplianceViewController;
    if (isKind<Thermostat>(device))
        return new ThermostatViewController;
    if (isKind<Controller>(device))
        return new ControllerViewController;
    if (isKind<MotionSensor>(device))
        return new MotionSensorViewController;
    if (isKind<House>(device))
        return new HouseViewController;
    if (isKind<Chime>(device))
        return new ChimeViewController;
    return new DeviceViewController;
}

// An overall setting of true wins even over a closed state stored for this device. Otherwise the
// device's own stored state counts, and without one the panel opens only if the overall setting
// was never written. The device must not be null.
bool initialPanelState(const std::shared_ptr<Device>& device) {
    SettingsStore* settings = SettingsStore::standard();
    const std::optional<bool> showControls = settings->boolForKey(SettingsKeys::showControls);
    if (showControls.value_or(false))
        return true;
    if (const auto stored = settings->boolForKey(SettingsKeys::controlsVisible(device->identifier())))
        return *stored;
    return !showControls.has_value();
}
} // namespace

ViewController* DeviceViewController::controllerForDevice(const std::shared_ptr<Device>& device) {
    if (!device)
        return nullptr;
    if (isKind<Tivo>(device)) {
        auto* recorder = new TivoViewController;
        recorder->setDevice(device);
        return recorder;
    }
    if (isKind<Camera>(device)) {
        auto* camera = new CameraListViewController;
        camera->setDevice(device);
        return camera;
    }
    // Phone lines and mobile devices have table screens of their own (no panel, no chart).
    if (const auto line = std::dynamic_pointer_cast<Phone>(device)) {
        auto* screen = new PhoneViewController;
        screen->setDevice(line);
        return screen;
    }
    if (const auto phone = std::dynamic_pointer_cast<MobileDevice>(device)) {
        auto* screen = new MobileDeviceViewController;
        screen->setDevice(phone);
        return screen;
    }
    DeviceViewController* screen = makeScreen(device);
    screen->setControlsVisible(initialPanelState(device));
    screen->setDevice(device);
    return screen;
}

DeviceViewController::DeviceViewController(QObject* parent)
    : ViewController(parent) {
    // The callback holds a bare this, so the destructor has to remove it; it may also run before
    // the view exists, which refresh() checks.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::viewRefresh,
                                                    [this](const auto&) { refresh(); });
}

DeviceViewController::~DeviceViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DeviceViewController::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
}

DeviceWidgetView* DeviceViewController::widget() {
    // m_widget is null until loadView() has run, so the view is asked for first.
    view();
    return m_widget;
}

DeviceControllerView* DeviceViewController::controls() {
    view();
    return m_controls;
}

DeviceWidgetView* DeviceViewController::makeWidget() {
    return new DeviceGraphWidgetView;
}

QWidget* DeviceViewController::loadView() {
    auto* view = new QWidget;
    view->resize(320, panelHeight);
    m_widget = makeWidget();
    // The parent takes ownership, and the panel, added after the chart, stacks above it.
    m_widget->setParent(view);
    m_controls = makeControls();
    if (m_controls) {
        m_controls->setParent(view);
        m_controls->setParentController(this);
        m_controls->setGeometry(0, 0, view->width(), panelHeight);
        m_controls->move(0, qRound(m_controls->closedY()));
    }
    view->installEventFilter(this);
    layoutView();
    return view;
}

bool DeviceViewController::eventFilter(QObject* watched, QEvent* event) {
    // isViewLoaded() comes first so that an early event cannot make view() start loading. The
    // event is passed on, not consumed.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutView();
    return ViewController::eventFilter(watched, event);
}

void DeviceViewController::layoutView() {
    // Goes through the chart's parent instead of view(), because loadView() calls this before it
    // has returned the view.
    QWidget* container = m_widget ? m_widget->parentWidget() : nullptr;
    if (!container)
        return;
    if (m_widget)
        m_widget->setGeometry(container->rect());
    // Only the size changes, so the panel keeps its open, closed or dragged position.
    if (m_controls)
        m_controls->resize(container->width(), panelHeight);
}

// The function passed in turns the identifier into the command text; without a device nothing is
// sent.
void DeviceViewController::sendCommand(QString (*command)(const QString& identifier)) {
    if (m_device)
        ApplicationModel::siteCommands().sendCommandForDevice(command(m_device->identifier()), m_device);
}

void DeviceViewController::refresh() {
    if (!isViewLoaded())
        return;
    view()->update();
    // For the chart this also drops its timelines, so the strips are rebuilt from the current
    // history.
    if (m_widget)
        m_widget->refresh();
    if (m_controls)
        m_controls->setNeedsDisplay();
}

void DeviceViewController::viewWillAppear(bool animated) {
    view();
    if (m_device) {
        setTitle(m_device->name());
        FavoriteStar::install(this, m_device, NotificationNames::modelUpdated);
    }
    if (m_controls) {
        if (m_controlsVisible)
            m_controls->show(false);
        else
            m_controls->hide(false);
        // The panel needs its device before it first reaches the screen, because its controls are
        // made once, at that time: HouseControllerView, for one, makes no buttons without a House.
        m_controls->setDevice(m_device);
        // Back from a setting screen, the panel shows what it wrote into the device's record at
        // once: no site event need follow (none ever carries the fan state).
        m_controls->setNeedsDisplay();
    }
    if (m_widget)
        m_widget->setDevice(m_device);
    ViewController::viewWillAppear(animated);
}

void DeviceViewController::viewWillDisappear(bool animated) {
    // Written under the key that initialPanelState() reads, so the next screen for this device can
    // start from the same state.
    if (m_device)
        SettingsStore::standard()->setBoolForKey(m_controlsVisible,
                                                 SettingsKeys::controlsVisible(m_device->identifier()));
    ViewController::viewWillDisappear(animated);
}
