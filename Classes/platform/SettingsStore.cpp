/*
 * Wraps a QSettings INI file in typed getters and setters and creates one shared store on first
 * use. Getters return nullopt for an absent key, leaving the default to the caller. Changes go
 * into QSettings first, are then announced with valueChanged() and finally synchronized to disk,
 * and the result of that last step is what the setters return. The storage folder has to be chosen
 * before standard() is called, or the shared store is replaced.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/PlatformLog.h"

namespace {
QString& configuredDirectory() {
    static QString directory;
    return directory;
}

std::unique_ptr<SettingsStore>& standardStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
} // namespace

SettingsStore* SettingsStore::standard() {
    auto& store = standardStore();
    if (!store) {
        // A folder that cannot be written is only logged; the store is created anyway and keeps
        // its values in memory for this run.
        checkStorageDirectory();
        store = std::make_unique<SettingsStore>(storageDirectory() + QStringLiteral("/settings.ini"));
    }
    return store.get();
}

bool SettingsStore::checkStorageDirectory() {
    const QString directory = storageDirectory();
    QDir().mkpath(directory);
    // Only a real write tells: permission bits do not stop root, a read-only mount stops everyone.
    QTemporaryFile probe(directory + QStringLiteral("/.write-check-XXXXXX"));
    // Opening creates the file under a unique name, and the destructor of QTemporaryFile removes
    // it again, so the check leaves no file behind.
    if (probe.open())
        return true;
    qCWarning(lcSettings).noquote() << "settings folder cannot be written:" << directory << "-" << probe.errorString()
                                    << "- settings changed in this run will not be kept";
    return false;
}

void SettingsStore::setStorageDirectory(const QString& directory) {
    // Made absolute so that a later change of the working directory does not move the store.
    configuredDirectory() = QDir(directory).absolutePath();
    // Destroys the shared store, so pointers obtained from standard() before this call must not be
    // used afterwards. The next standard() opens the file in the new folder.
    standardStore().reset();
}

QString SettingsStore::storageDirectory() {
    if (!configuredDirectory().isEmpty())
        return configuredDirectory();
    // Qt derives this folder from the application's name, which must therefore be set before the
    // first use.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QString SettingsStore::filePath() const {
    return m_settings->fileName();
}

bool SettingsStore::contains(const QString& key) const {
    return m_settings->contains(key);
}

QVariant SettingsStore::objectForKey(const QString& key) const {
    return m_settings->value(key);
}

std::optional<QString> SettingsStore::stringForKey(const QString& key) const {
    if (!contains(key))
        return std::nullopt;
    return m_settings->value(key).toString();
}

std::optional<bool> SettingsStore::boolForKey(const QString& key) const {
    if (!contains(key))
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    // Flags are stored as numbers; a text such as "true" from a hand-edited file still reads.
    bool isNumber = false;
    // So "1" and "2" read as true and "0" as false, while "true" fails the conversion and is left
    // to QVariant's own reading of text.
    const int number = value.toString().toInt(&isNumber);
    return isNumber ? number != 0 : value.toBool();
}

std::optional<QStringList> SettingsStore::stringListForKey(const QString& key) const {
    if (!contains(key))
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    // The INI format writes a one-element list as a plain text and an empty list as invalid.
    if (!value.isValid())
        return QStringList();
    // A stored list holding only "A17" comes back as the text "A17" and is wrapped into a list
    // again.
    if (value.userType() == QMetaType::QString)
        return QStringList{value.toString()};
    return value.toStringList();
}

bool SettingsStore::setStringForKey(const QString& value, const QString& key) {
    return write(key, value);
}

bool SettingsStore::setBoolForKey(bool value, const QString& key) {
    // Written as a number, the form boolForKey() tries first.
    return write(key, value ? 1 : 0);
}

bool SettingsStore::setStringListForKey(const QStringList& value, const QString& key) {
    return write(key, value);
}

bool SettingsStore::removeObjectForKey(const QString& key) {
    m_settings->remove(key);
    // Sent before the save and whatever its outcome: a slot that reads the store already finds the
    // key gone, even if the file cannot be written.
    emit valueChanged(key);
    return synchronize();
}

bool SettingsStore::synchronize() {
    // Besides writing, sync() takes in changes other processes made to the file.
    m_settings->sync();
    // QSettings keeps the first error it met: once a save failed, later ones are reported failed
    // too, which they are as long as the folder stays unwritable.
    switch (m_settings->status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        qCWarning(lcSettings).noquote() << "settings not saved:" << filePath() << "or its folder cannot be written";
        return false;
    case QSettings::FormatError:
        qCWarning(lcSettings).noquote() << "settings not saved:" << filePath() << "is malformed";
        return false;
    }
    // Reached only if the status is none of the values above; it counts as a failed save.
    return false;
}

bool SettingsStore::write(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    // Sent on every write, even when the new value equals the old one.
    emit valueChanged(key);
    return synchronize();
}
