#pragma once

#include "screens/devices/ApplianceControllerView.h"

// The panel of a lamp: the appliance's slider and texts; the lamp screen turns the slider's value
// into a dimming level.
class LampControllerView : public ApplianceControllerView {
    Q_OBJECT
public:
    using ApplianceControllerView::ApplianceControllerView;
};
