#pragma once

#include <QPointer>

#include "screens/devices/DeviceControllerView.h"
#include "ui/SliderControl.h"

class QLabel;

// The panel of an appliance (and, alike, of a lamp): "Off" and "On" at the ends of a level slider
// from 0 to 255, and a line of help above.
class ApplianceControllerView : public DeviceControllerView {
    Q_OBJECT
public:
    using DeviceControllerView::DeviceControllerView;

    SliderControl* slider() const { return m_slider; }
    QSizeF fullSize() const override { return {qreal(width()), 142}; }
    // Shows the device's level on the slider, and gives the slider its screen's level step, then
    // redraws.
    void setNeedsDisplay() override;

protected:
    void buildControls() override;

private:
    QLabel* addLabel(const QString& text, const QRectF& frame);

    QPointer<SliderControl> m_slider;
};
