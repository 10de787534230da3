#include "model/SoundManager.h"

#include <utility>

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include "model/ModelLog.h"
#include "model/SoundPlayerFactory.h"
#include "platform/ModuleLoader.h"
#include "platform/SharedInstance.h"

namespace {
// The sound a player plays, kept on the player.
constexpr const char soundNameProperty[] = "velmoSoundName";

QString& configuredDirectory() {
    static QString directory;
    return directory;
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
    return int(m_players.size());
}

void SoundManager::play(const QString& name) {
    // A name is a resource name, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return;
    // One of each at a time: any roster contact may ask for a beacon, as often as it likes, and
    // each would start a player of its own. The one playing goes on to its end.
    for (const QObject* player : std::as_const(m_players))
        if (player->property(soundNameProperty).toString() == name)
            return;

    QFile file(resourceDirectory() + QLatin1Char('/') + name + QStringLiteral(".mp3"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcSound) << "no sound" << name;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;

    // Qt Multimedia (and GStreamer behind it) comes with the sound module, loaded with the first
    // sound; without the module the sound is dropped like one without a media service.
    auto* factory = ModuleLoader::load<SoundPlayerFactory>(QStringLiteral("velmo-sound"));
    const QUrl hint(QStringLiteral("sound:") + name + QStringLiteral(".mp3"));
    QObject* player = factory ? factory->createPlayer(bytes, hint, this) : nullptr;
    if (!player) {
        qCInfo(lcSound) << "cannot play" << name << (factory ? "no media service" : "no sound module");
        emit released(name);
        return;
    }
    m_players.append(player);
    player->setProperty(soundNameProperty, name);
    // The player is driven through its signals and slot (see SoundPlayerFactory).
    connect(player, SIGNAL(started()), this, SLOT(playerStarted()));
    connect(player, SIGNAL(finished()), this, SLOT(playerFinished()));
    connect(player, SIGNAL(failed(QString)), this, SLOT(playerFailed(QString)));
    QMetaObject::invokeMethod(player, "play", Qt::DirectConnection);
}

void SoundManager::playerStarted() {
    QObject* player = sender();
    if (m_players.contains(player))
        emit started(player->property(soundNameProperty).toString());
}

void SoundManager::playerFinished() {
    QObject* player = sender();
    if (!m_players.contains(player))
        return;
    const QString name = player->property(soundNameProperty).toString();
    emit finished(name);
    release(player, name);
}

void SoundManager::playerFailed(const QString& reason) {
    QObject* player = sender();
    if (!m_players.contains(player))
        return;
    const QString name = player->property(soundNameProperty).toString();
    if (!reason.isEmpty())
        qCInfo(lcSound) << "sound" << name << "ended:" << reason;
    release(player, name);
}

void SoundManager::release(QObject* player, const QString& name) {
    if (!m_players.removeOne(player))
        return; // released already
    player->setParent(nullptr);
    player->disconnect(this);
    player->deleteLater();
    emit released(name);
}
