#pragma once

#include "model/Device.h"

// A lock: a state above 0 means locked. Its events carry the state in "lv", not "v".
class Lock : public Device {
public:
    explicit Lock(const xmlNode* element);

    // The state, or an invalid QVariant when unknown.
    QVariant locked() const { return m_locked; }
    void setLocked(const QVariant& locked) { m_locked = locked; }

    double intensity() const override;
    QString type() const override { return QStringLiteral("Lock"); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;

private:
    QVariant m_locked;
};
