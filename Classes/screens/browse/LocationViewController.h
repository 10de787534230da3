/*
 * Declares a device list bound to one location, null until setLocation() is called.
 */
#pragma once

#include <memory>

#include "screens/common/ListViewController.h"

class Location;

// The devices of one location.
class LocationViewController : public ListViewController {
    Q_OBJECT
public:
    explicit LocationViewController(QObject* parent = nullptr);

    std::shared_ptr<Location> location() const { return m_location; }
    void setLocation(const std::shared_ptr<Location>& location);

private:
    // Shared ownership keeps the location alive while this screen refers to it.
    std::shared_ptr<Location> m_location;
};
