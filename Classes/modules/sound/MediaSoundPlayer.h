#pragma once

#include <QObject>
#include <QUrl>

class QBuffer;
class QMediaPlayer;

// One sound played once through a QMediaPlayer from the sound's bytes in memory (see
// SoundPlayerFactory for what it tells).
class MediaSoundPlayer : public QObject {
    Q_OBJECT
public:
    MediaSoundPlayer(const QByteArray& data, const QUrl& hint, QObject* parent);

    // False when this machine has no media service (no multimedia plugin or audio output).
    bool isAvailable() const;

public slots:
    void play();

signals:
    void started();
    void finished();
    void failed(const QString& reason);

private:
    void end(bool playedToEnd, const QString& reason);

    QMediaPlayer* m_player;
    QBuffer* m_buffer;
    QUrl m_hint;
    bool m_playing = false;
    bool m_ended = false;
};
