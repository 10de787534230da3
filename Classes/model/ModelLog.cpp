/*
 * Defines the logging categories under the common prefix "velmo.model", so one filter rule can
 * switch them together.
 */
#include "model/ModelLog.h"

Q_LOGGING_CATEGORY(lcCamera, "velmo.model.camera")
Q_LOGGING_CATEGORY(lcFavorites, "velmo.model.favorites")
Q_LOGGING_CATEGORY(lcHistory, "velmo.model.history")
Q_LOGGING_CATEGORY(lcLocation, "velmo.model.location")
Q_LOGGING_CATEGORY(lcSound, "velmo.model.sound")
