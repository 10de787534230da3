#pragma once

#include <QtPlugin>

class QByteArray;
class QObject;
class QUrl;

// What the sound module (Classes/modules/sound, loaded with the first sound by ModuleLoader) offers:
// players made with Qt Multimedia, so that the application links no multimedia code and a launch
// does not load Qt Multimedia, GStreamer or PulseAudio. A player is driven through its slot and
// signals: play() starts it; started() says it is playing (the data decoded and going to the audio
// output); then finished() when it played to the end, or failed(QString reason) when it cannot play
// (undecodable data, no audio output). After finished() or failed() it sends nothing more.
class SoundPlayerFactory {
public:
    virtual ~SoundPlayerFactory() = default;
    // A player of the sound `data`, a child of `parent`; `hint` names the sound (its file name
    // tells the media service the format). Null when this machine has no media service.
    virtual QObject* createPlayer(const QByteArray& data, const QUrl& hint, QObject* parent) = 0;
};

#define SoundPlayerFactory_iid "online.velmo.Remote.SoundPlayerFactory/1"
Q_DECLARE_INTERFACE(SoundPlayerFactory, SoundPlayerFactory_iid)
