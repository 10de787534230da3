#pragma once

#include "model/Device.h"

// Another phone of the account running this application, as a site reports it: its software
// version, its status ("Online" while it reports its position, "Private" while not), the last
// caller it saw and its position. Its events move it and change its status.
class MobileDevice : public Device {
public:
    explicit MobileDevice(const xmlNode* element);

    QString status() const { return stringForKey(QStringLiteral("status")); }
    QString version() const { return stringForKey(QStringLiteral("version")); }
    QString lastCaller() const { return stringForKey(QStringLiteral("last_caller")); }
    // Degrees. A value that is not a number is read as a decimal number; an absent one reads 0.
    // Reading never stores anything: a device that never reported a position keeps none.
    double latitude() const;
    double longitude() const;
    // It has both a latitude and a longitude.
    bool hasPosition() const;

    // Makes the phone sound its beacon, through the site that reported it.
    void beacon();

    QString type() const override { return QStringLiteral("Mobile Device"); }
    // Blue while "Online", red-orange while "Private", black for any other status.
    QColor color() const override;
    // "iOS device".
    QString description() const override;
    // "Mobile Device 'Kitchen iPhone'".
    QString shortDescription() const override;
    // Takes "status", "caller", "latitude" and "longitude" from the event, then posts
    // "location_updated" with the device.
    void addEvent(const EventRecord& event) override;

private:
    double coordinate(const QString& key) const;
};
