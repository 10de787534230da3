#pragma once

#include <QDateTime>
#include <QObject>
#include <QRandomGenerator>

class QTimer;
class SiteCommands;
class SiteHome;

// Makes the home live: every period, sensors change, the power meter and the thermostat drift,
// the network controller's status wavers, and now and then the phone line logs a call. Each
// change is reported like any other (an "event" to every phone that asked for the environment).
class SiteEventGenerator : public QObject {
    Q_OBJECT
public:
    SiteEventGenerator(SiteHome& home, SiteCommands& commands, QObject* parent = nullptr);

    // A round every `seconds`; after `rounds` of them (when not 0) the home falls quiet. With a
    // `speedup` above 1 the rounds come that many times faster and are dated as if they came every
    // `seconds`, the last of them (with `rounds`) about now: a long stretch of a home's life sent
    // in a short time.
    void start(int seconds, int rounds = 0, int speedup = 1);
    // One round of changes; the timer calls it.
    void tick();

private:
    void round();

    SiteHome& m_home;
    SiteCommands& m_commands;
    QTimer* m_timer;
    QRandomGenerator m_random;
    int m_ticks = 0;
    int m_rounds = 0;
    int m_seconds = 1;
    int m_speedup = 1;
    // The date of the next round when sped up.
    QDateTime m_dated;
};
