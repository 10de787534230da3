#pragma once

#include <QString>

// The complete set of notifications posted and observed inside the application.
namespace NotificationNames {
inline const QString modelUpdated = QStringLiteral("model_updated");
inline const QString viewRefresh = QStringLiteral("view_refresh");
inline const QString favoritesChanged = QStringLiteral("favorites_changed");
inline const QString xmppUpdated = QStringLiteral("xmpp_updated");
inline const QString fetchCredentials = QStringLiteral("fetch_credentials");
inline const QString locationUpdated = QStringLiteral("location_updated");
} // namespace NotificationNames
