#pragma once

#include <memory>

#include <QFile>
#include <QString>
#include <QVariantList>

// Writes every command a script ran, with its arguments, as one JSON line to a file, so that
// tests can see exactly what arrived at the site:
//   {"command":"setMode_forThermostat","arguments":["Heat","thermostat-1"],"from":"phone@host/res"}
// Texts are written as JSON strings, numbers as JSON numbers. Each line is flushed at once.
class SiteCallRecorder {
public:
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return m_file && m_file->isOpen(); }
    void record(const QString& command, const QVariantList& arguments, const QString& from);

    static QByteArray line(const QString& command, const QVariantList& arguments, const QString& from);

private:
    std::unique_ptr<QFile> m_file;
};
