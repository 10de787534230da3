#include "link/LinkLog.h"

// Its debug lines (one per stanza of some kinds) are off unless the logging rules turn them on
// (QT_LOGGING_RULES="velmo.link.debug=true").
Q_LOGGING_CATEGORY(lcLink, "velmo.link", QtInfoMsg)
// Each live event as it reaches the model, as a debug line (enabled by the soak run, which counts
// them against the sites' own count).
Q_LOGGING_CATEGORY(lcLinkEvents, "velmo.link.events", QtInfoMsg)
// The request queue's length as each request joins it (a debug line the soak run reads).
Q_LOGGING_CATEGORY(lcLinkQueue, "velmo.link.queue", QtInfoMsg)
