#pragma once

#include "screens/devices/DeviceControllerView.h"

// The panel of a chime: one button that rings it.
class ChimeControllerView : public DeviceControllerView {
    Q_OBJECT
public:
    using DeviceControllerView::DeviceControllerView;

    QSizeF fullSize() const override { return {qreal(width()), 77}; }

protected:
    void buildControls() override;
};
