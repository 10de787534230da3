/*
 * Supplies the fixture XML and the helpers that site tests build on. SetUp stops the clock and
 * writes the photo files, load then builds home, commands, recorder and engine from an XML text,
 * and run needs a load that returned true, because engine is null after a failed one. What the
 * commands send collects in reports, while recorded calls are read back from the file at
 * recordPath.
 */
#include "SiteTestHome.h"

#include <QDir>
#include <QFile>
#include <QImage>

// The name of lamp is escaped twice, so one XML parse still leaves "Lamp &amp; Shade". The action
// of the trigger loop fires loop itself. The two photo paths must match the files SetUp writes
// under dataDirectory().
const QByteArray SiteTestHome::fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<site-information name="Test &amp; Co">
  <ds>
    <d t="Appliance" i="app" n="Fan" a="A1" lv="0"/>
    <d t="Lamp" i="lamp" n="Lamp &amp;amp; Shade" a="A2" lv="0"/>
    <d t="Lamp" i="lamp-b" n="Other Code" a="B1" lv="255"/>
    <d t="Lamp" i="lamp-a12" n="Twelve" a="a12" lv="0"/>
    <d t="House" i="house" n="House A" a="A"/>
    <d t="Chime" i="chime" n="Chime"/>
    <d t="Thermostat" i="thermo" n="Thermostat" md="Auto" tp="70" cp="76" hp="66"/>
    <d t="Lock" i="lock" n="Lock" lv="0"/>
    <d t="Camera" i="cam" n="Cam"/>
    <d t="TiVo Digital Video Recorder" i="tivo" n="TiVo"/>
    <d t="Telephone / Modem" i="line" n="Line"/>
  </ds>
  <ss>
    <s i="snap" n="Evening" c="Daily">
      <d i="lamp" n="Lamp" d="50%"/>
      <d i="app" n="Fan" d="On"/>
      <d i="lock" n="Lock" d="Locked"/>
      <d i="thermo" n="Thermostat" d="Heat"/>
    </s>
  </ss>
  <ts>
    <t i="trig" n="Ring" ty="Time" a="Ring the chime"><action>velmo:ringDevice("chime")</action></t>
    <t i="loop" n="Loop" ty="Device"><action>velmo:fireTrigger("loop")</action></t>
  </ts>
  <history>
    <e s="lamp" ago="1d" v="100"/>
    <e s="lamp" ago="10m" t="device" v="200"/>
  </history>
  <calls phone="line">
    <call nm="Front Desk" nb="5551234567" ago="1h"/>
  </calls>
  <photos camera="cam">
    <photo id="p2" file="p2.jpg" ago="1h"/>
    <photo id="p1" file="photos/p1.jpg" ago="2h"/>
  </photos>
  <recordings recorder="tivo">
    <recording title="News" recorded="2026-12-08 18:00:00 -0800"/>
    <folder title="Kids"><recording title="Elmo &amp; Friends"/></folder>
  </recordings>
</site-information>
)";

void SiteTestHome::SetUp() {
    TestEnvironment::SetUp();
    now = QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::LocalTime);
    // QImage::save does not create folders, so photos has to exist before p1.jpg is saved.
    QDir(dataDirectory()).mkpath(QStringLiteral("photos"));
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 160));
    ASSERT_TRUE(photo.save(dataDirectory() + QStringLiteral("/photos/p1.jpg"), "JPEG"));
    photo.fill(QColor(160, 90, 30));
    ASSERT_TRUE(photo.save(dataDirectory() + QStringLiteral("/p2.jpg"), "JPEG"));
    recordPath = dataDirectory() + QStringLiteral("/calls.jsonl");
}

bool SiteTestHome::load(const QByteArray& xml, QString* error) {
    // Torn down in reverse order of construction: engine was built on *commands, and commands on
    // *home.
    engine.reset();
    commands.reset();
    home = std::make_unique<SiteHome>();
    if (!home->loadText(xml, dataDirectory(), error, now))
        return false;
    // Stored as "to|payload"; a reader cuts at the first bar, since the XML may hold bars too.
    // load does not empty reports.
    commands = std::make_unique<SiteCommands>(*home, [this](const QString& to, XmlDocument payload) {
        reports.append(to + QLatin1Char('|') + QString::fromUtf8(payload.toByteArray()));
    });
    // Reads the member at each call, so a test that changes now moves the clock without a new
    // load.
    commands->setClock([this] { return now; });
    QFile::remove(recordPath);
    recorder = std::make_unique<SiteCallRecorder>();
    if (!recorder->open(recordPath, error))
        return false;
    engine = std::make_unique<SiteScriptEngine>(*commands, recorder.get());
    return true;
}

// A failed ASSERT leaves just this helper; the calling test goes on.
void SiteTestHome::subscribePhones() {
    ASSERT_TRUE(run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\")").arg(phoneA), phoneA));
    ASSERT_TRUE(run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\")").arg(phoneB), phoneB));
    ASSERT_TRUE(run(QStringLiteral("velmo:updateMobileDevice_name_address_platform_model_version("
                                   "\"PHONE-B\", \"Ben's Phone\", \"\", \"iOS\", \"iPhone\", \"Velmo Remote 1.0\")"),
                    phoneB));
    // The set-up scripts above are dropped from both collectors, so a test counts its own. The
    // file is cut to zero length, not removed, because the recorder has already opened it.
    reports.clear();
    QFile::resize(recordPath, 0);
}

bool SiteTestHome::run(const QString& script, const QString& from, QString* error) {
    return engine->run(script, from, error);
}

QStringList SiteTestHome::takeReports() {
    QStringList result = reports;
    reports.clear();
    return result;
}

// Unlike takeReports, reading empties nothing. A file that cannot be opened gives the same empty
// list as no calls.
QStringList SiteTestHome::recordedCalls() const {
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    while (!file.atEnd())
        lines.append(QString::fromUtf8(file.readLine()).trimmed());
    return lines;
}
