#pragma once

#include <QLoggingCategory>

// The screens' logging category.
Q_DECLARE_LOGGING_CATEGORY(lcScreens)
