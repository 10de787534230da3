#pragma once

#include "model/Appliance.h"

// A dimmable lamp: an appliance whose level runs from 0 (off) to 255 (full).
class Lamp : public Appliance {
public:
    using Appliance::Appliance;

    double intensity() const override;
    QString type() const override { return QStringLiteral("Lamp"); }
    QColor color() const override { return QColor::fromRgbF(1, 0.678, 0); }
    QString description() const override;
    QString shortDescription() const override;
};
