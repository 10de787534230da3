/*
 * Drives a simulated home from one timer. Each timeout reaches tick(), which counts it, stops the
 * timer on the last round and runs round(), where devices change through the commands object
 * according to their kind. When sped up, tick() replaces the commands' clock for the length of
 * that round. The random source has a fixed seed, so the same home draws the same changes on each
 * run.
 */
#include "SiteEventGenerator.h"

#include <algorithm>

#include <QTimer>

#include "SiteCommands.h"
#include "SiteHome.h"

namespace {

struct Caller {
    const char* name;
    const char* number;
};
constexpr Caller callers[] = {
    {"Front Desk", "5551234567"}, {"Dr. Müller", "4155550142"}, {"Pizza & Pasta", "5550199"},
    {"Unknown", "8005550100"},    {"Grandma", "2125550187"},
};
} // namespace

SiteEventGenerator::SiteEventGenerator(SiteHome& home, SiteCommands& commands, QObject* parent)
    : QObject(parent)
    , m_home(home)
    , m_commands(commands)
    , m_timer(new QTimer(this))
    , m_random(20261215u) {
    connect(m_timer, &QTimer::timeout, this, &SiteEventGenerator::tick);
}

void SiteEventGenerator::start(int seconds, int rounds, int speedup) {
    m_rounds = std::max(0, rounds);
    m_seconds = std::max(1, seconds);
    m_speedup = std::max(1, speedup);
    // The date starts one period before the first round, because tick() adds a period before using
    // it. With 60 rounds of 60 seconds it starts an hour back, the first round is dated 59 minutes
    // back and the last at the moment of this call.
    if (m_speedup > 1)
        m_dated = m_commands.now().addSecs(-qint64(m_rounds) * m_seconds);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->start(std::max(1, m_seconds * 1000 / m_speedup));
}

void SiteEventGenerator::tick() {
    ++m_ticks;
    if (m_rounds > 0 && m_ticks >= m_rounds)
        m_timer->stop();
    if (m_speedup == 1) {
        round();
        return;
    }
    m_dated = m_dated.addSecs(m_seconds);
    const QDateTime dated = m_dated;
    // The earlier clock has to be put back after the round, or later commands would keep the
    // round's date.
    const std::function<QDateTime()> clock = m_commands.clock();
    m_commands.setClock([dated] { return dated; });
    round();
    m_commands.setClock(clock);
}

void SiteEventGenerator::round() {
    for (xmlNodePtr device : m_home.devices()) {
        const QString kind = SiteHome::kind(device);
        const int level = XmlDocument::attributeText(device, "lv").toInt();
        if (kind == QLatin1String("Motion Sensor") || kind == QLatin1String("Aperture Sensor") ||
            kind == QLatin1String("Power Sensor")) {
            if (m_random.bounded(3) == 0)
                m_commands.changeLevel(device, level > 0 ? QStringLiteral("0") : QStringLiteral("1"));
        } else if (kind == QLatin1String("Power Meter Sensor")) {
            // The draw runs from -120 to 120. From a level of 100, a draw of -50 gives 50, which
            // the clamp raises to 80.
            const int next = std::clamp(level + m_random.bounded(-120, 121), 80, 3500);
            m_commands.changeLevel(device, QString::number(next));
        } else if (kind == QLatin1String("Controller")) {
            if (m_random.bounded(4) == 0)
                m_commands.changeLevel(device, QString::number(m_random.bounded(191, 256)));
        } else if (kind == QLatin1String("Thermostat")) {
            const double now = XmlDocument::attributeText(device, "tp").toDouble();
            const double next = std::clamp(now + (m_random.bounded(3) - 1) * 0.5, 58.0, 84.0);
            m_commands.changeTemperature(device, QString::number(next));
        } else if (kind == QLatin1String("Phone") || kind == QLatin1String("Telephone / Modem")) {
            if (m_ticks % 5 == 0) {
                const Caller& caller = callers[m_random.bounded(int(std::size(callers)))];
                m_commands.logCall(device, QString::fromUtf8(caller.name), QString::fromLatin1(caller.number));
            }
        }
    }
}
