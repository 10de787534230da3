/*
 * Lays out a level slider between its two end labels, with a help text above, and ties it to the
 * screen. A committed slider value goes to ApplianceViewController::update, which decides the
 * level and sends the command; the device's stored level comes back to the slider through
 * setNeedsDisplay. Positions are counted up from the bottom of mutableArea, since the lower part
 * of the panel is what slides into view.
 */
#include "screens/devices/ApplianceControllerView.h"

#include <QLabel>

#include "model/Appliance.h"
#include "model/LeadingNumber.h"
#include "screens/devices/ApplianceViewController.h"
#include "ui/SliderControl.h"

namespace {
QFont endLabelFont() {
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(17);
    return font;
}
} // namespace

QLabel* ApplianceControllerView::addLabel(const QString& text, const QRectF& frame) {
    auto* label = new QLabel(text, this);
    label->setGeometry(frame.toRect());
    // Touches on a label belong to the panel (a tap on the body closes it).
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The controls are built while the panel is already being shown, and a child added then stays
    // hidden unless it is shown itself.
    label->show();
    return label;
}

void ApplianceControllerView::buildControls() {
    const QRectF area = mutableArea();
    const qreal w = area.width();
    const qreal h = area.height();

    QLabel* off = addLabel(QStringLiteral("Off"), {20, h - 43, 30, 23});
    off->setFont(endLabelFont());
    off->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    off->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_slider = new SliderControl(this);
    // The slider leaves 60 on each side for the labels. At a width of 320 it runs from 60 to 260,
    // with "Off" ending at 50 and "On" starting at 270.
    m_slider->setGeometry(QRectF(60, h - 43, w - 120, 23).toRect());
    m_slider->setRange(0, 255);
    m_slider->setAccessibleName(QStringLiteral("Level"));
    m_slider->show();
    connect(m_slider, &SliderControl::valueCommitted, this, [this] {
        if (auto* screen = qobject_cast<ApplianceViewController*>(parentController()))
            screen->update(m_slider);
    });

    QLabel* on = addLabel(QStringLiteral("On"), {w - 50, h - 43, 30, 23});
    on->setFont(endLabelFont());
    on->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    on->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The text starts 132 above the tab, which is 10 below the visible top edge when the panel is
    // open at its full height of 142.
    QLabel* help =
        addLabel(QStringLiteral("To activate or deactivate the selected appliance, drag slider to either the 'On' or "
                                "'Off' positions."),
                 {20, h - 132, w - 40, 69});
    QFont helpFont(QStringLiteral("Helvetica"));
    helpFont.setPixelSize(15);
    help->setFont(helpFont);
    help->setStyleSheet(QStringLiteral("color: lightgray; background: transparent;"));
    help->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    help->setWordWrap(true);
}

void ApplianceControllerView::setNeedsDisplay() {
    // A redraw can be asked for before the first showing, when there is no slider yet. The base
    // class calls this again once the controls are built, which gives the slider its first level.
    if (m_slider) {
        // The keys step between the levels the screen accepts, so that each one changes the device.
        if (auto* screen = qobject_cast<ApplianceViewController*>(parentController()))
            m_slider->setSingleStep(screen->levelStep());
        if (auto appliance = std::dynamic_pointer_cast<Appliance>(device())) {
            const QVariant level = appliance->level();
            // An unknown level is shown as off, and a fraction is dropped because the slider takes
            // whole numbers.
            m_slider->setValue(level.isValid() ? int(LeadingNumber::realValue(level)) : 0);
        }
    }
    DeviceControllerView::setNeedsDisplay();
}
