#pragma once

#include <QSize>
#include <QString>

// Facts about this phone: identifier, names, screen size and the application's version.
// Every value can be overridden (tests, the demo, several phones on one machine).
class DeviceInfo {
public:
    static DeviceInfo& current();

    // A stable identifier of this installation, as an upper-case canonical UUID.
    QString uniqueIdentifier() const;
    // The name the user gave the machine.
    QString name() const;
    QString model() const;
    // The application's window in points.
    QSize screenSize() const;
    QString bundleVersion() const;

    void setUniqueIdentifier(const QString& value) { m_uniqueIdentifier = value; }
    void setName(const QString& value) { m_name = value; }
    void setModel(const QString& value) { m_model = value; }
    void setScreenSize(const QSize& value) { m_screenSize = value; }
    void setBundleVersion(const QString& value) { m_bundleVersion = value; }
    // Back to the machine's own values.
    void reset();

private:
    QString m_uniqueIdentifier;
    QString m_name;
    QString m_model;
    QSize m_screenSize;
    QString m_bundleVersion;
};
