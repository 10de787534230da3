#include "modules/sound/MediaSoundPlayer.h"

#include <QBuffer>
#include <QMediaPlayer>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioOutput>
#endif

namespace {
bool mediaPlayerIsPlaying(const QMediaPlayer& player) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return player.playbackState() == QMediaPlayer::PlayingState;
#else
    return player.state() == QMediaPlayer::PlayingState;
#endif
}
} // namespace

MediaSoundPlayer::MediaSoundPlayer(const QByteArray& data, const QUrl& hint, QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_buffer(new QBuffer(this))
    , m_hint(hint) {
    m_buffer->setData(data);
    m_buffer->open(QIODevice::ReadOnly);

    // Playing once the media is buffered in the playing state: a player that cannot decode the
    // data, or has no output, never gets there.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::BufferedMedia && !m_playing && mediaPlayerIsPlaying(*m_player)) {
            m_playing = true;
            emit started();
        } else if (status == QMediaPlayer::EndOfMedia) {
            end(true, QString());
        } else if (status == QMediaPlayer::InvalidMedia) {
            end(false, m_player->errorString());
        }
    });
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
#else
    connect(m_player, qOverload<QMediaPlayer::Error>(&QMediaPlayer::error), this, [this](QMediaPlayer::Error error) {
#endif
        if (error != QMediaPlayer::NoError)
            end(false, m_player->errorString());
    });
}

bool MediaSoundPlayer::isAvailable() const {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return true; // an output missing shows as an error once playing
#else
    return m_player->isAvailable();
#endif
}

void MediaSoundPlayer::play() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    m_player->setSourceDevice(m_buffer, m_hint);
#else
    m_player->setMedia(QMediaContent(m_hint), m_buffer);
#endif
    // Setting the media may already have failed.
    if (!m_ended)
        m_player->play();
}

void MediaSoundPlayer::end(bool playedToEnd, const QString& reason) {
    if (m_ended)
        return;
    m_ended = true;
    m_player->disconnect(this);
    if (playedToEnd)
        emit finished();
    else
        emit failed(reason);
}
