/*
 * Defines the lcScreens category, whose messages can be filtered as "velmo.screens".
 */
#include "screens/common/ScreensLog.h"

Q_LOGGING_CATEGORY(lcScreens, "velmo.screens")
