/*
 * Defines the log categories; the events one omits debug messages by default.
 */
#include "SiteLog.h"

Q_LOGGING_CATEGORY(lcSite, "velmo.site")
Q_LOGGING_CATEGORY(lcSiteEvents, "velmo.site.events", QtInfoMsg)
