#pragma once

#include <QObject>

#include "model/SoundPlayerFactory.h"

// The sound module: plays the application's sounds with Qt Multimedia.
class MediaSoundPlayerFactory : public QObject, public SoundPlayerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundPlayerFactory_iid)
    Q_INTERFACES(SoundPlayerFactory)
public:
    QObject* createPlayer(const QByteArray& data, const QUrl& hint, QObject* parent) override;
};
