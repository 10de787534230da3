#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Plays the application's sounds (the "beacon" a site asks this phone to make). Each sound gets a
// player of its own, kept until it has finished playing; a sound asked for while it is playing is
// not started again; a sound that cannot be read or played is silently dropped. The players come from the sound module
// (SoundPlayerFactory), loaded with the first sound played: without it nothing plays.
class SoundManager : public QObject {
    Q_OBJECT
public:
    static SoundManager* sharedManager();
    static void resetSharedForTesting();

    SoundManager();
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Plays the resource `name`.mp3, unless it is playing already.
    void play(const QString& name);

    // Players started and not yet released.
    int activePlayerCount() const;

    // Where the sound resources are looked up; the compiled-in ":/sounds" unless changed (tests).
    static QString resourceDirectory();
    static void setResourceDirectory(const QString& directory);

signals:
    // The sound's player is playing it: the data decoded and going to the audio output. Not sent
    // for a sound that cannot play here.
    void started(const QString& name);
    // The sound played to the end.
    void finished(const QString& name);
    // Its player was released: played to the end, or could not play (no sound module, no media
    // service or audio output, undecodable data).
    void released(const QString& name);

private slots:
    // From the sound module's players.
    void playerStarted();
    void playerFinished();
    void playerFailed(const QString& reason);

private:
    void release(QObject* player, const QString& name);

    QList<QObject*> m_players;
};
