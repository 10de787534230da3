#pragma once

#include <QLoggingCategory>

// The screenshot tours' logging category.
Q_DECLARE_LOGGING_CATEGORY(lcTour)
