/*
 * Makes a sound player and hands it over only if available; otherwise deletes it and returns null.
 */
#include "modules/sound/MediaSoundPlayerFactory.h"

#include "modules/sound/MediaSoundPlayer.h"

QObject* MediaSoundPlayerFactory::createPlayer(const QByteArray& data, const QUrl& hint, QObject* parent) {
    auto* player = new MediaSoundPlayer(data, hint, parent);
    if (!player->isAvailable()) {
        delete player;
        return nullptr;
    }
    return player;
}
