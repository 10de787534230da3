#include "model/SoundManager.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QAudioOutput>
#endif

#include "app/SharedInstance.h"

Q_LOGGING_CATEGORY(lcSound, "velmo.model.sound")

namespace {
QString& configuredDirectory() {
    static QString directory;
    return directory;
}

bool isPlaying(const QMediaPlayer& player) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return player.playbackState() == QMediaPlayer::PlayingState;
#else
    return player.state() == QMediaPlayer::PlayingState;
#endif
}
} // namespace

// The sounds live in the model library's resources, which a static library has to register
// (outside any namespace, as the resource macro requires).
static void registerSoundResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(sounds);
        return true;
    }();
    Q_UNUSED(registered)
}

SoundManager* SoundManager::sharedManager() {
    return SharedInstance<SoundManager>::get();
}

void SoundManager::resetSharedForTesting() {
    SharedInstance<SoundManager>::resetForTesting();
}

SoundManager::SoundManager() {
    registerSoundResources();
}

SoundManager::~SoundManager() = default;

QString SoundManager::resourceDirectory() {
    const QString& configured = configuredDirectory();
    return configured.isEmpty() ? QStringLiteral(":/sounds") : configured;
}

void SoundManager::setResourceDirectory(const QString& directory) {
    configuredDirectory() = directory;
}

int SoundManager::activePlayerCount() const {
    return int(findChildren<QMediaPlayer*>(QString(), Qt::FindDirectChildrenOnly).size());
}

void SoundManager::play(const QString& name) {
    // A name is a resource name, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return;

    QFile file(resourceDirectory() + QLatin1Char('/') + name + QStringLiteral(".mp3"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcSound) << "no sound" << name;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;

    auto* player = new QMediaPlayer(this);
    auto* buffer = new QBuffer(player);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    const QUrl hint(QStringLiteral("sound:") + name + QStringLiteral(".mp3"));

    // Playing once the media is buffered in the playing state: a player that cannot decode the
    // data, or has no output, never gets there.
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this, player, name, playing = false](QMediaPlayer::MediaStatus s) mutable {
                if (s == QMediaPlayer::BufferedMedia && !playing && isPlaying(*player)) {
                    playing = true;
                    emit started(name);
                } else if (s == QMediaPlayer::EndOfMedia) {
                    emit finished(name);
                    release(player, name);
                } else if (s == QMediaPlayer::InvalidMedia) {
                    release(player, name);
                }
            });
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto* output = new QAudioOutput(player);
    player->setAudioOutput(output);
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player, name](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            release(player, name);
    });
    player->setSourceDevice(buffer, hint);
#else
    connect(player, qOverload<QMediaPlayer::Error>(&QMediaPlayer::error), this,
            [this, player, name](QMediaPlayer::Error error) {
                if (error != QMediaPlayer::NoError)
                    release(player, name);
            });
    if (!player->isAvailable()) {
        // No media service (or no audio output) on this machine: nothing plays.
        qCInfo(lcSound) << "cannot play" << name << "no media service";
        release(player, name);
        return;
    }
    player->setMedia(QMediaContent(hint), buffer);
#endif
    if (player->parent() == this)
        player->play();
}

void SoundManager::release(QMediaPlayer* player, const QString& name) {
    if (player->parent() != this)
        return; // released already
    if (player->error() != QMediaPlayer::NoError)
        qCInfo(lcSound) << "sound" << name << "ended:" << player->errorString();
    player->setParent(nullptr);
    player->disconnect(this);
    player->deleteLater();
    emit released(name);
}
