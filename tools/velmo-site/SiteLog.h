#pragma once

#include <QLoggingCategory>

// The simulated site's log: commands it could not carry out, script errors, the connection.
Q_DECLARE_LOGGING_CATEGORY(lcSite)
