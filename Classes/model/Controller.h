#pragma once

#include "model/Device.h"

// The controller of a home-automation network; its level (0 to 255) is the network's status,
// shown as a percentage.
class Controller : public Device {
public:
    explicit Controller(const xmlNode* element);

    // The level, or an invalid QVariant when unknown. A non-device event can leave a text here.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }

    double intensity() const override;
    QString type() const override { return QStringLiteral("Controller"); }
    QColor color() const override { return QColor::fromRgbF(0.725, 0.961, 0.094); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;
    QString shortDescription() const override;

private:
    QVariant m_level;
};
