#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warnings (or the messages of another type) of one logging category while it lives,
// then puts the previous message handler back. One recorder at a time.
class LogRecorder {
public:
    explicit LogRecorder(const char* category, QtMsgType type = QtWarningMsg);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const QStringList& warnings() const { return m_warnings; }
    // The same list, for a recorder of another message type.
    const QStringList& messages() const { return m_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    const char* m_category;
    QtMsgType m_type;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
