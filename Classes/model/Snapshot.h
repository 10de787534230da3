#pragma once

#include <QString>

#include "model/OrderedDictionary.h"

// A stored scene of a site. (Grows into the full record.)
class Snapshot : public OrderedDictionary {
public:
    QString identifier() const { return stringForKey(QStringLiteral("snapshot_identifier")); }
};
