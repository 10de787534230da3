#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warnings of one logging category while it lives, then puts the previous message
// handler back. One recorder at a time.
class LogRecorder {
public:
    explicit LogRecorder(const char* category);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const QStringList& warnings() const { return m_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    const char* m_category;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
