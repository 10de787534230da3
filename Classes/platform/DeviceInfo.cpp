/*
 * Answers questions about the machine from Qt's system information and the build configuration,
 * unless a value was set beforehand. An empty text or an invalid size counts as not set. The
 * object from current() is shared by the whole process, so an override is seen by every user of it
 * until reset().
 */
#include "platform/DeviceInfo.h"

#include <QSysInfo>
#include <QUuid>

#include "BuildConfig.h"

DeviceInfo& DeviceInfo::current() {
    static DeviceInfo info;
    return info;
}

QString DeviceInfo::uniqueIdentifier() const {
    if (!m_uniqueIdentifier.isEmpty())
        return m_uniqueIdentifier;
    // Derived from the machine id (never sent as is) so it stays the same across launches.
    static const QString derived = [] {
        const QUuid ns = QUuid::fromString(QStringLiteral("{6f1c3a52-8f57-4d7e-9a3b-5b0f6c1d2e10}"));
        QByteArray machine = QSysInfo::machineUniqueId();
        // Without a machine id the host name is hashed instead, and renaming the machine then
        // changes the identifier. So would another namespace UUID, on every machine.
        if (machine.isEmpty())
            machine = QSysInfo::machineHostName().toUtf8();
        return QUuid::createUuidV5(ns, machine).toString(QUuid::WithoutBraces).toUpper();
    }();
    return derived;
}

QString DeviceInfo::name() const {
    if (!m_name.isEmpty())
        return m_name;
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Velmo Remote") : host;
}

QString DeviceInfo::model() const {
    if (!m_model.isEmpty())
        return m_model;
    return QSysInfo::prettyProductName();
}

QSize DeviceInfo::screenSize() const {
    return m_screenSize.isValid() ? m_screenSize : QSize(320, 480);
}

QString DeviceInfo::bundleVersion() const {
    return m_bundleVersion.isEmpty() ? QString::fromLatin1(BuildConfig::bundleVersion) : m_bundleVersion;
}

void DeviceInfo::reset() {
    *this = DeviceInfo();
}
