/*
 * Lets the user set a temperature on a wheel whose row numbers are the degrees themselves.
 * viewWillAppear() fills the wheel and the large label from point(); when the wheel comes to rest,
 * didSelectRow() checks the row and passes it to sendPoint(). Titles, reading and sending are
 * virtual, so a subclass can reuse the screen for another set point. The thermostat is held
 * weakly, so each use has to lock it and cope with its being gone.
 */
#include "screens/devices/thermostat/ThermostatCoolPointViewController.h"

#include <QEvent>
#include <QLabel>

#include "model/ApplicationModel.h"
#include "model/LeadingNumber.h"
#include "model/ScriptCommand.h"
#include "model/Thermostat.h"
#include "platform/AlertPresenter.h"
#include "ui/NavigationController.h"
#include "ui/PickerView.h"

ThermostatCoolPointViewController::ThermostatCoolPointViewController(QObject* parent)
    : ViewController(parent) {}

PickerView* ThermostatCoolPointViewController::picker() {
    view();
    return m_picker;
}

QLabel* ThermostatCoolPointViewController::currentPoint() {
    view();
    return m_currentPoint;
}

QWidget* ThermostatCoolPointViewController::loadView() {
    auto* view = new QWidget;
    // Nothing painted of its own: the stack's cloth shows through.
    view->resize(320, 367);
    m_currentPoint = new QLabel(view);
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(48);
    m_currentPoint->setFont(font);
    m_currentPoint->setAlignment(Qt::AlignCenter);
    m_currentPoint->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_picker = new PickerView(view);
    // The virtual title can be used here since loading happens after construction, when a
    // subclass's override is in effect.
    m_picker->setAccessibleName(screenTitle());
    connect(m_picker, &PickerView::didSelectRow, this, &ThermostatCoolPointViewController::didSelectRow);
    view->installEventFilter(this);
    // Called directly because the resize above came before the event filter was installed and so
    // did not trigger a layout.
    layoutView();
    return view;
}

bool ThermostatCoolPointViewController::eventFilter(QObject* watched, QEvent* event) {
    // isViewLoaded() comes first so that an early event does not make view() load the view.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutView();
    return ViewController::eventFilter(watched, event);
}

void ThermostatCoolPointViewController::layoutView() {
    // The container is reached through the picker, not through view(), because loadView() calls
    // this before it has returned the view.
    QWidget* container = m_picker ? m_picker->parentWidget() : nullptr;
    if (!container)
        return;
    const QSize size = PickerView::defaultSize;
    m_picker->setGeometry(0, container->height() - size.height(), container->width(), size.height());
    // The label takes what is left above the wheel, with a margin of 20 all round. In a 320 by 367
    // view with a wheel 216 high, the wheel starts at 151 and the label is 280 by 111. qMax keeps
    // the height from going negative in a short view.
    m_currentPoint->setGeometry(20, 20, container->width() - 40, qMax(0, container->height() - size.height() - 40));
}

QVariant ThermostatCoolPointViewController::point(const Thermostat& thermostat) const {
    return thermostat.coolPoint();
}

// Stores the new value on the thermostat before sending the command, so the model already holds it
// while the site is being told.
void ThermostatCoolPointViewController::sendPoint(const std::shared_ptr<Thermostat>& thermostat, int degrees) {
    thermostat->setObjectForKey(degrees, QStringLiteral("thermostat_cool_point"));
    ApplicationModel::siteCommands().sendCommandForDevice(
        ScriptCommand::setCoolPointForThermostat(degrees, thermostat->identifier()), thermostat);
}

void ThermostatCoolPointViewController::viewWillAppear(bool animated) {
    view();
    setTitle(screenTitle());
    if (navigationController())
        navigationController()->setBackgroundImageName(QStringLiteral("cloth.png"));
    const auto shown = thermostat();
    const QVariant value = shown ? point(*shown) : QVariant();
    QStringList rows;
    for (int degrees = 0; degrees < temperatureRows; ++degrees)
        rows << QStringLiteral("%1°").arg(degrees);
    // "Unknown" becomes row 128, just after the temperatures 0 to 127, and is there only while no
    // point is reported. A thermostat that no longer exists is treated the same way.
    if (!value.isValid())
        rows << QStringLiteral("Unknown");
    m_picker->setRows(rows);
    if (value.isValid()) {
        m_currentPoint->setText(QStringLiteral("%1°").arg(Device::numberText(LeadingNumber::realValue(value))));
        // The rows are set before this so that the selected one exists. The wheel needs a whole
        // row number, hence the truncation, while the label is formatted from the untruncated
        // value.
        m_picker->selectRow(LeadingNumber::truncate(LeadingNumber::realValue(value)), false);
    } else {
        m_currentPoint->setText(QStringLiteral("Unknown"));
        m_picker->selectRow(temperatureRows, false);
    }
    ViewController::viewWillAppear(animated);
}

void ThermostatCoolPointViewController::didSelectRow(int row) {
    // Catches the "Unknown" row, whose number equals temperatureRows, as well as a negative row.
    // Nothing is stored or sent for them.
    if (row >= temperatureRows || row < 0) {
        AlertPresenter::current().showAlert(invalidTitle(), QStringLiteral("Please select a valid temperature."),
                                            QStringLiteral("OK"));
        return;
    }
    if (const auto chosen = thermostat())
        sendPoint(chosen, row);
}
