#pragma once

#include <QLoggingCategory>

// The widget kit's logging category.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
