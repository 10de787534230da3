#pragma once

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

    // A round every `seconds`; after `rounds` of them (when not 0) the home falls quiet.
    void start(int seconds, int rounds = 0);
    // One round of changes; the timer calls it.
    void tick();

private:
    SiteHome& m_home;
    SiteCommands& m_commands;
    QTimer* m_timer;
    QRandomGenerator m_random;
    int m_ticks = 0;
    int m_rounds = 0;
};
