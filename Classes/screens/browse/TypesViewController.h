#pragma once

#include <QString>

#include "screens/common/ListViewController.h"

// The device types of the home, each with its icon and the count of its devices.
class TypesViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TypesViewController(QObject* parent = nullptr);

    // The icon of a type name; "device_type_misc.png" for a type without one of its own.
    static QString imageForType(const QString& type);
};
