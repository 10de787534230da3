/*
 * Defines the logging category lcScreens, which logs under the name velmo.screens.
 */
#include "screens/ScreensLog.h"

Q_LOGGING_CATEGORY(lcScreens, "velmo.screens")
