#include "support/LogRecorder.h"

namespace {
LogRecorder* active = nullptr;
} // namespace

LogRecorder::LogRecorder(const char* category)
    : m_category(category) {
    active = this;
    m_previous = qInstallMessageHandler(&LogRecorder::handle);
}

LogRecorder::~LogRecorder() {
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogRecorder::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (active && type == QtWarningMsg && context.category &&
        qstrcmp(context.category, active->m_category) == 0)
        active->m_warnings.append(message);
}
