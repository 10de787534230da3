#pragma once

#include <QLoggingCategory>

// The simulated site's log: commands it could not carry out, script errors, the connection.
Q_DECLARE_LOGGING_CATEGORY(lcSite)
// Each live event sent to a subscriber, as a debug line (off unless enabled, as the soak run does).
Q_DECLARE_LOGGING_CATEGORY(lcSiteEvents)
