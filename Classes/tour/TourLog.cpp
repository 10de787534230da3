/*
 * Defines the tours' logging category, named "velmo.tour" for use in filter rules.
 */
#include "tour/TourLog.h"

Q_LOGGING_CATEGORY(lcTour, "velmo.tour")
