#pragma once

#include <QLoggingCategory>

// The platform layer's logging categories: "velmo.platform" and one per store that logs.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
Q_DECLARE_LOGGING_CATEGORY(lcImageCache)
Q_DECLARE_LOGGING_CATEGORY(lcNmea)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
