#pragma once

#include "screens/devices/DeviceControllerView.h"

// The panel of an X10 house code: all lights off, all lights on, all units off.
class HouseControllerView : public DeviceControllerView {
    Q_OBJECT
public:
    using DeviceControllerView::DeviceControllerView;

    QSizeF fullSize() const override { return {qreal(width()), 157}; }

protected:
    void buildControls() override;
};
