#pragma once

#include <QLoggingCategory>

// The link's logging categories: "velmo.link" (debug lines off by default), and two sub-categories
// the soak run turns on.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkEvents)
Q_DECLARE_LOGGING_CATEGORY(lcLinkQueue)
