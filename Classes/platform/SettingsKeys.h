#pragma once

#include <QString>

// Every key of the settings store the application reads or writes. Keys are part of the
// stored settings files: never rename them.
namespace SettingsKeys {
inline const QString username = QStringLiteral("username");
inline const QString deviceName = QStringLiteral("device_name");
inline const QString showControls = QStringLiteral("show_controls");
inline const QString showMobileClients = QStringLiteral("show_mobile_clients");
inline const QString reportLocation = QStringLiteral("report_location");
inline const QString favorites = QStringLiteral("favorites");
// The limit of the cameras' photos on disk together, in megabytes (text, "256").
inline const QString photoCacheMegabytes = QStringLiteral("photo_cache_megabytes");
// Desktop manners: yes/no, absent means yes.
inline const QString reconnectAutomatically = QStringLiteral("reconnect_automatically");
inline const QString keepRunningInTray = QStringLiteral("keep_running_in_tray");
// Desktop notifications: "off" or "favorites"; absent means "favorites".
inline const QString notifications = QStringLiteral("notifications");

// "%@-controls-visible": whether a device's control panel was shown when its screen was last left.
inline QString controlsVisible(const QString& deviceIdentifier) {
    return deviceIdentifier + QStringLiteral("-controls-visible");
}

// The password lives in the credential store under this key, never in the settings store.
inline const QString password = QStringLiteral("password");
} // namespace SettingsKeys
