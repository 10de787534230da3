#pragma once

#include "model/Device.h"

// An X10 house code, standing for all devices on that code; its address is the code.
class House : public Device {
public:
    using Device::Device;

    QString type() const override { return QStringLiteral("House"); }
    QString description() const override { return QStringLiteral("X10 devices in the '%1' housecode").arg(address()); }
    QString shortDescription() const override { return QStringLiteral("X10 House '%1'").arg(address()); }
};
