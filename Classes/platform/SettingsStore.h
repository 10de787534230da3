#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>

// The application's persistent key-value settings: texts, yes/no flags (stored as numbers)
// and lists of texts. A key never written reads as absent. Writers may observe one key.
// Every write goes to disk at once; one that cannot be saved (a read-only folder, a full disk) is
// logged under velmo.platform.settings and answered with false. The value still reads back for
// the rest of the run.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The store of the running application. Its folder is the platform's configuration folder
    // unless setStorageDirectory() chose another one before first use.
    static SettingsStore* standard();
    // Chooses an isolated folder (the --settings-dir option, tests). Replaces the standard store.
    static void setStorageDirectory(const QString& directory);
    static QString storageDirectory();
    // Makes the storage folder and tries a write in it; a folder that cannot be written is logged
    // (once per store: standard() checks when it makes the store, that is at start).
    static bool checkStorageDirectory();

    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);

    bool contains(const QString& key) const;
    QVariant objectForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<bool> boolForKey(const QString& key) const;
    std::optional<QStringList> stringListForKey(const QString& key) const;

    bool setStringForKey(const QString& value, const QString& key);
    bool setBoolForKey(bool value, const QString& key);
    bool setStringListForKey(const QStringList& value, const QString& key);
    bool removeObjectForKey(const QString& key);

    // Writes pending changes to disk now; false when they could not be saved.
    bool synchronize();

    QString filePath() const;

    // Calls `handler` after every write or removal of `key`, for as long as `context` lives.
    template <typename Handler>
    QMetaObject::Connection observeKey(const QString& key, const QObject* context, Handler handler) {
        return connect(this, &SettingsStore::valueChanged, context, [key, handler](const QString& changed) {
            if (changed == key)
                handler();
        });
    }

signals:
    void valueChanged(const QString& key);

private:
    bool write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
};
