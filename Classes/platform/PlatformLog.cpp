/*
 * Defines the platform code's logging categories, each of which can be switched separately through
 * Qt's logging rules.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "velmo.platform")
Q_LOGGING_CATEGORY(lcAlerts, "velmo.platform.alerts")
Q_LOGGING_CATEGORY(lcCredentials, "velmo.platform.credentials")
Q_LOGGING_CATEGORY(lcImageCache, "velmo.platform.images")
Q_LOGGING_CATEGORY(lcNmea, "velmo.platform.nmea")
Q_LOGGING_CATEGORY(lcSettings, "velmo.platform.settings")
