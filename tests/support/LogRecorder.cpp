/*
 * Hooks Qt's process-wide message handler and keeps the messages that match both type and
 * category.
 */
#include "support/LogRecorder.h"

namespace {
LogRecorder* active = nullptr;
} // namespace

LogRecorder::LogRecorder(const char* category, QtMsgType type)
    : m_category(category)
    , m_type(type) {
    // Qt's handler is a plain function with no user data, so it finds the recorder through this
    // pointer.
    active = this;
    m_previous = qInstallMessageHandler(&LogRecorder::handle);
}

LogRecorder::~LogRecorder() {
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogRecorder::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (active && type == active->m_type && context.category && qstrcmp(context.category, active->m_category) == 0)
        active->m_warnings.append(message);
}
