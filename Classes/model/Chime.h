#pragma once

#include "model/Device.h"

// A chime: no state; the control panel rings it.
class Chime : public Device {
public:
    using Device::Device;

    QString type() const override { return QStringLiteral("Chime"); }
    QString description() const override { return QStringLiteral("Chime device"); }
    QString shortDescription() const override { return name(); }
};
