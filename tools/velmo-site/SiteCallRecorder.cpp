/*
 * Appends calls to a file as lines of JSON. record() does nothing until open() has succeeded; it
 * builds the text with line(), which needs no open file.
 */
#include "SiteCallRecorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SiteLog.h"

// The new file replaces the old one only once it is open, so a failure leaves an earlier recording
// running.
bool SiteCallRecorder::open(const QString& path, QString* error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file->errorString());
        return false;
    }
    m_file = std::move(file);
    return true;
}

QByteArray SiteCallRecorder::line(const QString& command, const QVariantList& arguments, const QString& from) {
    QJsonArray values;
    for (const QVariant& argument : arguments) {
        if (argument.userType() == QMetaType::QString)
            values.append(argument.toString());
        else if (argument.userType() == QMetaType::LongLong)
            values.append(argument.toLongLong());
        else
            values.append(argument.toDouble());
    }
    QJsonObject object;
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("arguments"), values);
    object.insert(QStringLiteral("from"), from);
    // Compact JSON holds no line breaks, so the newline marks the end of the record.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void SiteCallRecorder::record(const QString& command, const QVariantList& arguments, const QString& from) {
    if (!isOpen())
        return;
    if (m_file->write(line(command, arguments, from)) < 0 || !m_file->flush())
        qCWarning(lcSite) << "could not record a call:" << m_file->errorString();
}
