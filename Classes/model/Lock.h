#pragma once

#include "model/BinarySensor.h"

// A lock: a state above 0 means locked. Its events carry the state in "lv", not "v".
class Lock : public BinarySensor {
public:
    explicit Lock(const xmlNode* element)
        : BinarySensor(element, QStringLiteral("lv")) {}

    // The state, or an invalid QVariant when unknown.
    QVariant locked() const { return level(); }
    void setLocked(const QVariant& locked) { setLevel(locked); }

    QString type() const override { return QStringLiteral("Lock"); }
    QString description() const override;
};
