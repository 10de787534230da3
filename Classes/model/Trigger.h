#pragma once

#include <QString>

#include "model/OrderedDictionary.h"

// A trigger of a site. (Grows into the full record.)
class Trigger : public OrderedDictionary {
public:
    QString identifier() const { return stringForKey(QStringLiteral("trigger_identifier")); }
};
