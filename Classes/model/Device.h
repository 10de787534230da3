#pragma once

#include <QString>

#include "model/OrderedDictionary.h"

// A device reported by a site. (Grows into the full record with its kinds.)
class Device : public OrderedDictionary {
public:
    Device() = default;
    QString identifier() const { return stringForKey(QStringLiteral("device_identifier")); }
};
