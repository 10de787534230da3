/*
 * Carries out the commands a script calls on the site. table() ties a command name and argument
 * signature to a method, which looks up its target in SiteHome, changes the XML node or phone
 * record there and reports through publish() or send(). m_requester is the address a call runs
 * for: it receives answers, owns phones and becomes a subscriber through sendEnvironmentToJid.
 * publish() stores an event in the home before it goes to m_subscribers, and send() is the one way
 * out. A call that cannot be carried out returns early, with a warning if mayWarn() agrees.
 */
#include "SiteCommands.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <QXmppUtils.h>

#include "SiteDates.h"
#include "SiteHome.h"
#include "SiteLog.h"
#include "SiteReports.h"

namespace {
// These texts are compared exactly with SiteHome::kind(), so they have to match the kind names in
// the home's data, including case and spaces.
const QString kAppliance = QStringLiteral("Appliance");
const QString kLamp = QStringLiteral("Lamp");
const QString kLock = QStringLiteral("Lock");
const QString kThermostat = QStringLiteral("Thermostat");
const QString kHouse = QStringLiteral("House");
const QString kChime = QStringLiteral("Chime");
const QString kCamera = QStringLiteral("Camera");
const QString kRecorder = QStringLiteral("TiVo Digital Video Recorder");
// Kinds that activateDevice, deactivateDevice, setLevel_forDevice and snapshots may switch through
// "lv". Thermostats, chimes and cameras are not among them and have commands of their own.
const QStringList levelKinds = {kAppliance,
                                kLamp,
                                QStringLiteral("Controller"),
                                QStringLiteral("Motion Sensor"),
                                QStringLiteral("Aperture Sensor"),
                                QStringLiteral("Power Sensor"),
                                kLock,
                                QStringLiteral("Power Meter Sensor")};
const QStringList phoneLineKinds = {QStringLiteral("Phone"), QStringLiteral("Telephone / Modem")};

// Triggers may fire each other through their actions; a loop stops here.
constexpr int maximumTriggerDepth = 4;
// Limit in pixels for either side of a requested photo. Clamping to it also keeps the later cast
// from qint64 to int lossless.
constexpr qint64 largestPhotoSide = 4096;

// value() yields an invalid variant for an index out of range, so a missing argument reads as an
// empty text.
QString str(const QVariantList& arguments, int index) {
    return arguments.value(index).toString();
}

// The state a level device takes when switched on.
QString onLevel(const QString& kind) {
    // A lock knows the states 0 and 1; the other level kinds use 0 to 255.
    return kind == kLock ? QStringLiteral("1") : QStringLiteral("255");
}

QByteArray encodeJpeg(const QImage& image) {
    QByteArray bytes;
    // The writer stores into "bytes" through this buffer, which must be open for writing before
    // write() is called.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image))
        qCWarning(lcSite) << "could not encode a photo:" << writer.errorString();
    return bytes;
}
} // namespace

// The second field has one letter per argument: "s" is read as text, "f" as a double, "i" as a
// 64-bit integer, so "ssii" means two texts and two integers. The lambdas index a[0] and the like
// directly, so a caller must have checked the number of arguments against the signature. The table
// is built at the first call and shared afterwards.
const std::vector<SiteCommands::Command>& SiteCommands::table() {
    using A = const QVariantList&;
    static const std::vector<Command> commands = {
        {"activateDevice", "s", [](SiteCommands& c, A a) { c.activateDevice(str(a, 0)); }},
        {"deactivateDevice", "s", [](SiteCommands& c, A a) { c.deactivateDevice(str(a, 0)); }},
        {"setLevel_forDevice", "fs", [](SiteCommands& c, A a) { c.setLevelForDevice(a[0].toDouble(), str(a, 1)); }},
        {"lightsOnForHouse", "s", [](SiteCommands& c, A a) { c.lightsOnForHouse(str(a, 0)); }},
        {"lightsOffForHouse", "s", [](SiteCommands& c, A a) { c.lightsOffForHouse(str(a, 0)); }},
        {"allOffForHouse", "s", [](SiteCommands& c, A a) { c.allOffForHouse(str(a, 0)); }},
        {"ringDevice", "s", [](SiteCommands& c, A a) { c.ringDevice(str(a, 0)); }},
        {"setMode_forThermostat", "ss", [](SiteCommands& c, A a) { c.setModeForThermostat(str(a, 0), str(a, 1)); }},
        {"setCoolPoint_forThermostat", "is",
         [](SiteCommands& c, A a) { c.setCoolPointForThermostat(a[0].toLongLong(), str(a, 1)); }},
        {"setHeatPoint_forThermostat", "is",
         [](SiteCommands& c, A a) { c.setHeatPointForThermostat(a[0].toLongLong(), str(a, 1)); }},
        {"activateFanForThermostat", "s", [](SiteCommands& c, A a) { c.activateFanForThermostat(str(a, 0)); }},
        {"deactivateFanForThermostat", "s", [](SiteCommands& c, A a) { c.deactivateFanForThermostat(str(a, 0)); }},
        {"activateSnapshot", "s", [](SiteCommands& c, A a) { c.activateSnapshot(str(a, 0)); }},
        {"fireTrigger", "s", [](SiteCommands& c, A a) { c.fireTrigger(str(a, 0)); }},
        {"sendEventsForDevice_toJid_forDateString", "sss",
         [](SiteCommands& c, A a) { c.sendEventsForDeviceToJidForDateString(str(a, 0), str(a, 1), str(a, 2)); }},
        {"sendEnvironmentToJid", "s", [](SiteCommands& c, A a) { c.sendEnvironmentToJid(str(a, 0)); }},
        {"updateMobileDevice_name_address_platform_model_version", "ssssss",
         [](SiteCommands& c, A a) {
             c.updateMobileDeviceNameAddressPlatformModelVersion(str(a, 0), str(a, 1), str(a, 2), str(a, 3), str(a, 4),
                                                                 str(a, 5));
         }},
        {"updateMobileDevice_caller", "ss",
         [](SiteCommands& c, A a) { c.updateMobileDeviceCaller(str(a, 0), str(a, 1)); }},
        {"updateMobileDevice_status", "ss",
         [](SiteCommands& c, A a) { c.updateMobileDeviceStatus(str(a, 0), str(a, 1)); }},
        {"updateLatitude_longitude_forDevice", "ffs",
         [](SiteCommands& c, A a) { c.updateLatitudeLongitudeForDevice(a[0].toDouble(), a[1].toDouble(), str(a, 2)); }},
        {"updateLocationError_forDevice", "ss",
         [](SiteCommands& c, A a) { c.updateLocationErrorForDevice(str(a, 0), str(a, 1)); }},
        {"beaconMobileDevice", "s", [](SiteCommands& c, A a) { c.beaconMobileDevice(str(a, 0)); }},
        {"captureImageWithCamera", "s", [](SiteCommands& c, A a) { c.captureImageWithCamera(str(a, 0)); }},
        {"fetchPhotoListForCamera", "s", [](SiteCommands& c, A a) { c.fetchPhotoListForCamera(str(a, 0)); }},
        {"fetchPhoto_forCamera_width_height", "ssii",
         [](SiteCommands& c, A a) {
             c.fetchPhotoForCameraWidthHeight(str(a, 0), str(a, 1), a[2].toLongLong(), a[3].toLongLong());
         }},
        {"fetchRecordingsForTivo", "s", [](SiteCommands& c, A a) { c.fetchRecordingsForTivo(str(a, 0)); }},
    };
    return commands;
}

SiteCommands::SiteCommands(SiteHome& home, Sender sender)
    : m_home(home)
    , m_sender(std::move(sender)) {}

// The text must equal the full address that was stored as m_requester. The address gets no more
// events or photo lists until it asks for the environment again.
void SiteCommands::forgetSubscriber(const QString& jid) {
    m_subscribers.removeAll(jid);
}

// The key is the bare account plus a text like "fireTrigger: too deep". Resources of one account
// share it, and the device or phone concerned is not part of it.
bool SiteCommands::mayWarn(const char* command, const char* reason) const {
    return m_warnings.admit(QXmppUtils::jidToBareJid(m_requester),
                            QLatin1String(command) + QLatin1String(": ") + QLatin1String(reason));
}

// ---- devices ----

xmlNodePtr SiteCommands::deviceOfKind(const QString& identifier, const QStringList& kinds, const char* command) const {
    // Gives the node in the home, ready to be changed in place, or nullptr if the identifier is
    // unknown or the kind does not fit. An empty list of kinds accepts any device.
    xmlNodePtr device = m_home.device(identifier);
    if (!device) {
        if (mayWarn(command, "unknown device"))
            qCWarning(lcSite) << command << "for unknown device" << LogThrottle::identifier(identifier);
        return nullptr;
    }
    if (!kinds.isEmpty() && !kinds.contains(SiteHome::kind(device))) {
        if (mayWarn(command, "another kind"))
            qCWarning(lcSite) << command << "does not apply to" << LogThrottle::identifier(identifier) << "of kind"
                              << SiteHome::kind(device);
        return nullptr;
    }
    return device;
}

// Expects a value already on the scale of the device, 0 or 1 for a lock and 0 to 255 otherwise;
// the callers convert. The node is changed before the event goes out, so home and event agree. An
// event is published even if the level was the same before.
void SiteCommands::changeLevel(xmlNodePtr device, const QString& value) {
    const QString identifier = XmlDocument::attributeText(device, "i");
    SiteReports::setAttribute(device, QStringLiteral("lv"), value);
    SiteEvent event{
        identifier, now(), {{QStringLiteral("t"), QStringLiteral("device")}, {QStringLiteral("v"), value}}, {}};
    // A lock's events carry its state in "lv".
    if (SiteHome::kind(device) == kLock)
        event.attributes.emplace_back(QStringLiteral("lv"), value);
    publish(std::move(event));
}

// Does not check the kind, so the caller has to pass the node of a thermostat.
void SiteCommands::changeTemperature(xmlNodePtr thermostat, const QString& value) {
    SiteReports::setAttribute(thermostat, QStringLiteral("tp"), value);
    publish({XmlDocument::attributeText(thermostat, "i"),
             now(),
             {{QStringLiteral("t"), QStringLiteral("device")}, {QStringLiteral("v"), value}},
             {}});
}

void SiteCommands::logCall(xmlNodePtr line, const QString& name, const QString& number) {
    // Taken once, so that the "dt" attribute and the event name the same moment. The attributes
    // hold the latest call and are overwritten by the next one; earlier calls remain as events.
    const QDateTime when = now();
    SiteReports::setAttribute(line, QStringLiteral("nm"), name);
    SiteReports::setAttribute(line, QStringLiteral("nb"), number);
    SiteReports::setAttribute(line, QStringLiteral("dt"), SiteDates::recordTime(when));
    publish(
        {XmlDocument::attributeText(line, "i"),
         when,
         {{QStringLiteral("t"), QStringLiteral("call")}, {QStringLiteral("nm"), name}, {QStringLiteral("nb"), number}},
         {}});
}

void SiteCommands::activateDevice(const QString& identifier) {
    // A lock gets "1" here, a lamp "255".
    if (xmlNodePtr device = deviceOfKind(identifier, levelKinds, "activateDevice"))
        changeLevel(device, onLevel(SiteHome::kind(device)));
}

void SiteCommands::deactivateDevice(const QString& identifier) {
    if (xmlNodePtr device = deviceOfKind(identifier, levelKinds, "deactivateDevice"))
        changeLevel(device, QStringLiteral("0"));
}

void SiteCommands::setLevelForDevice(double level, const QString& identifier) {
    // Must come before the arithmetic: clamp() lets NaN through, and lround() has no defined
    // result for it.
    if (!std::isfinite(level)) {
        if (mayWarn("setLevel_forDevice", "not a number"))
            qCWarning(lcSite) << "setLevel_forDevice with a level that is not a number for"
                              << LogThrottle::identifier(identifier);
        return;
    }
    if (xmlNodePtr device = deviceOfKind(identifier, levelKinds, "setLevel_forDevice")) {
        // Level 0.5 gives 127.5 and is rounded to 128; 1.7 is first cut to 1.0 and gives 255.
        const long value = std::lround(std::clamp(level, 0.0, 1.0) * 255.0);
        // A lock is judged after rounding: 0.001 becomes 0 and stays "0", while 0.002 gives 0.51,
        // rounds to 1 and locks.
        changeLevel(device, QString::number(SiteHome::kind(device) == kLock ? (value > 0 ? 1 : 0) : value));
    }
}

void SiteCommands::switchHouse(const QString& house, const QStringList& kinds, const QString& level,
                               const char* command) {
    // The house is itself a device of kind "House"; its "a" attribute holds the code that selects
    // the other devices.
    xmlNodePtr houseDevice = deviceOfKind(house, {kHouse}, command);
    if (!houseDevice)
        return;
    const QString code = XmlDocument::attributeText(houseDevice, "a").trimmed();
    // An empty code would leave the pattern "^\d+$", which matches devices whose address is just a
    // number.
    if (code.isEmpty()) {
        if (mayWarn(command, "no house code"))
            qCWarning(lcSite) << command << "for house" << LogThrottle::identifier(house) << "without a house code";
        return;
    }
    // X10 addresses are the house code followed by the unit number: "A3" is unit 3 of house A.
    const QRegularExpression onCode(QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(code)),
                                    QRegularExpression::CaseInsensitiveOption);
    // For code "A" the pattern accepts "A3" and "a12" but not "AB3" or "A" alone. Matching devices
    // go through changeLevel one by one, so each gets its own event.
    for (xmlNodePtr device : m_home.devices())
        if (kinds.contains(SiteHome::kind(device)) &&
            onCode.match(XmlDocument::attributeText(device, "a").trimmed()).hasMatch())
            changeLevel(device, level);
}

void SiteCommands::lightsOnForHouse(const QString& house) {
    switchHouse(house, {kLamp}, QStringLiteral("255"), "lightsOnForHouse");
}

void SiteCommands::lightsOffForHouse(const QString& house) {
    switchHouse(house, {kLamp}, QStringLiteral("0"), "lightsOffForHouse");
}

// Covers appliances besides lamps; locks, sensors and controllers of the house keep their level.
void SiteCommands::allOffForHouse(const QString& house) {
    switchHouse(house, {kLamp, kAppliance}, QStringLiteral("0"), "allOffForHouse");
}

// A chime has no state to store, so the event with "v" set to 1 is the whole effect.
void SiteCommands::ringDevice(const QString& chime) {
    if (deviceOfKind(chime, {kChime}, "ringDevice"))
        publish({chime,
                 now(),
                 {{QStringLiteral("t"), QStringLiteral("device")}, {QStringLiteral("v"), QStringLiteral("1")}},
                 {}});
}

// ---- thermostats ----

void SiteCommands::setThermostatValue(const QString& thermostat, const char* attribute, const char* eventType,
                                      const QString& value) {
    // The event type also serves as the command name in warnings, so a wrong identifier for a cool
    // point is logged under "device_cool".
    xmlNodePtr device = deviceOfKind(thermostat, {kThermostat}, eventType);
    if (!device)
        return;
    SiteReports::setAttribute(device, QString::fromLatin1(attribute), value);
    publish(
        {thermostat, now(), {{QStringLiteral("t"), QString::fromLatin1(eventType)}, {QStringLiteral("v"), value}}, {}});
}

// The text is stored as given. Snapshots come through here too, so they cause the same
// "device_mode" event as a direct command.
void SiteCommands::setModeForThermostat(const QString& mode, const QString& thermostat) {
    setThermostatValue(thermostat, "md", "device_mode", mode);
}

// The number is written in decimal without conversion: 72 becomes "72" both in "cp" and in the
// event.
void SiteCommands::setCoolPointForThermostat(qint64 degrees, const QString& thermostat) {
    setThermostatValue(thermostat, "cp", "device_cool", QString::number(degrees));
}

void SiteCommands::setHeatPointForThermostat(qint64 degrees, const QString& thermostat) {
    setThermostatValue(thermostat, "hp", "device_heat", QString::number(degrees));
}

void SiteCommands::activateFanForThermostat(const QString& thermostat) {
    // Phones keep the fan state themselves; the site only remembers it.
    if (deviceOfKind(thermostat, {kThermostat}, "activateFanForThermostat"))
        m_fansOn.insert(thermostat);
}

// Turning off a fan that was not on changes nothing, and neither fan command publishes an event.
void SiteCommands::deactivateFanForThermostat(const QString& thermostat) {
    if (deviceOfKind(thermostat, {kThermostat}, "deactivateFanForThermostat"))
        m_fansOn.remove(thermostat);
}

// ---- snapshots and triggers ----

bool SiteCommands::applySnapshotEntry(xmlNodePtr device, const QString& state) {
    // Returns false when the state means nothing for this kind of device; the device is then
    // unchanged and the caller warns.
    const QString kind = SiteHome::kind(device);
    const QString word = state.trimmed().toLower();
    if (kind == kThermostat) {
        if (word.isEmpty())
            return false;
        // Uses the original spelling rather than the lowercase "word": " Heat " is stored as
        // "Heat".
        setModeForThermostat(state.trimmed(), XmlDocument::attributeText(device, "i"));
        return true;
    }
    if (!levelKinds.contains(kind))
        return false;
    // Accepts one to three digits with optional spaces before the sign: "50 %" matches, "5.5%" and
    // "1000%" do not. Three digits also keep toInt() from overflowing.
    static const QRegularExpression percent(QStringLiteral("^(\\d{1,3})\\s*%$"));
    if (word == QLatin1String("on") || word == QLatin1String("locked")) {
        changeLevel(device, onLevel(kind));
    } else if (word == QLatin1String("off") || word == QLatin1String("unlocked")) {
        changeLevel(device, QStringLiteral("0"));
    } else if (const auto match = percent.match(word); match.hasMatch()) {
        // "40%" gives 102 of 255, and "150%" is cut to 100 and gives 255. For a lock, any share
        // above 0 locks.
        const int share = std::min(match.captured(1).toInt(), 100);
        changeLevel(device, kind == kLock ? QString::number(share > 0 ? 1 : 0)
                                          : QString::number(std::lround(share * 255.0 / 100.0)));
    } else {
        return false;
    }
    return true;
}

void SiteCommands::activateSnapshot(const QString& identifier) {
    xmlNodePtr snapshot = m_home.snapshot(identifier);
    if (!snapshot) {
        if (mayWarn("activateSnapshot", "unknown snapshot"))
            qCWarning(lcSite) << "activateSnapshot for unknown snapshot" << LogThrottle::identifier(identifier);
        return;
    }
    // Entries are applied in document order and independently: one that fails is skipped, and the
    // others still take effect.
    for (xmlNodePtr entry : XmlDocument::childElements(snapshot, "d")) {
        const QString target = XmlDocument::attributeText(entry, "i");
        xmlNodePtr device = m_home.device(target);
        // The order of the conditions matters: the entry is applied first, and mayWarn() is asked
        // only if that failed, so a successful entry does not touch the warning count.
        if ((!device || !applySnapshotEntry(device, XmlDocument::attributeText(entry, "d"))) &&
            mayWarn("activateSnapshot", "entry not applied"))
            qCWarning(lcSite) << "snapshot" << LogThrottle::identifier(identifier) << "cannot set"
                              << LogThrottle::identifier(target) << "to"
                              << LogThrottle::identifier(XmlDocument::attributeText(entry, "d"));
    }
}

void SiteCommands::fireTrigger(const QString& identifier) {
    xmlNodePtr trigger = m_home.trigger(identifier);
    if (!trigger) {
        if (mayWarn("fireTrigger", "unknown trigger"))
            qCWarning(lcSite) << "fireTrigger for unknown trigger" << LogThrottle::identifier(identifier);
        return;
    }
    // With a limit of 4, a trigger and three more nested in its action can run; the fifth level is
    // refused before its "df" is changed.
    if (m_triggerDepth >= maximumTriggerDepth) {
        if (mayWarn("fireTrigger", "too deep"))
            qCWarning(lcSite) << "trigger" << LogThrottle::identifier(identifier)
                              << "not fired: triggers fire each other too deeply";
        return;
    }
    // The time is recorded even if the trigger has no action or no script runner is set.
    SiteReports::setAttribute(trigger, QStringLiteral("df"), SiteDates::recordTime(now()));
    const QString action = m_home.triggerAction(identifier);
    if (!action.isEmpty() && m_scriptRunner) {
        // Counts the actions now running inside one another. This holds because the runner is
        // expected to finish the script before it returns; a script run later would start again at
        // depth 0.
        ++m_triggerDepth;
        m_scriptRunner(action);
        --m_triggerDepth;
    }
}

// ---- environment and history ----

bool SiteCommands::namesRequester(const QString& jid, const char* command) const {
    // As the service prepared them: node and domain without regard to case, the resource exactly.
    const bool own =
        !m_requester.isEmpty() &&
        QXmppUtils::jidToBareJid(jid).compare(QXmppUtils::jidToBareJid(m_requester), Qt::CaseInsensitive) == 0 &&
        QXmppUtils::jidToResource(jid) == QXmppUtils::jidToResource(m_requester);
    if (!own && mayWarn(command, "another address"))
        qCWarning(lcSite).noquote() << command << "for" << LogThrottle::identifier(jid) << "refused: not the address of"
                                    << LogThrottle::identifier(m_requester);
    return own;
}

// Answers one day of history. The address is checked first, then the day, then the identifier, and
// a request that fails at one of them gets no reply.
void SiteCommands::sendEventsForDeviceToJidForDateString(const QString& device, const QString& jid,
                                                         const QString& dayText) {
    if (!namesRequester(jid, "sendEventsForDevice_toJid_forDateString"))
        return;
    const QDate day = SiteDates::day(dayText);
    if (!day.isValid()) {
        if (mayWarn("sendEventsForDevice_toJid_forDateString", "not a day"))
            qCWarning(lcSite) << "history request for" << LogThrottle::identifier(device)
                              << "with a day that is not one:" << LogThrottle::identifier(dayText);
        return;
    }
    // Phones have a history as well, since their changes are published under the phone's
    // identifier.
    if (!m_home.device(device) && !m_home.findMobileDevice(device)) {
        if (mayWarn("sendEventsForDevice_toJid_forDateString", "unknown device"))
            qCWarning(lcSite) << "history request for unknown device" << LogThrottle::identifier(device);
        return;
    }
    // Goes to m_requester, not to the address as the script spelled it, which may differ in case.
    send(m_requester, SiteReports::eventList(device, m_home.eventsOn(device, day)));
}

void SiteCommands::sendEnvironmentToJid(const QString& jid) {
    if (!namesRequester(jid, "sendEnvironmentToJid"))
        return;
    // Asking for the environment also subscribes. The check keeps a phone that asks twice from
    // getting every event twice.
    if (!m_subscribers.contains(m_requester))
        m_subscribers.append(m_requester);
    send(m_requester, m_home.environment());
}

// ---- phones ----

SiteHome::MobileDevice* SiteCommands::phoneOfRequester(const QString& phone, const char* command) {
    // Shared entry check of the updateMobileDevice, position and location error commands. It gives
    // the phone's record, creates it at first contact, or returns nullptr when the requester may
    // not use this identifier.
    const QString account = QXmppUtils::jidToBareJid(m_requester);
    if (phone.isEmpty() || account.isEmpty()) {
        if (mayWarn(command, "no phone"))
            qCWarning(lcSite).noquote() << command << "without a phone identifier or a sender";
        return nullptr;
    }
    // A phone's events would land on the device.
    if (m_home.device(phone)) {
        if (mayWarn(command, "a device"))
            qCWarning(lcSite).noquote() << command << "from" << LogThrottle::identifier(m_requester)
                                        << "refused:" << LogThrottle::identifier(phone) << "is a device of the home";
        return nullptr;
    }
    if (const SiteHome::MobileDevice* known = m_home.findMobileDevice(phone)) {
        // Ownership goes by bare account, so the same phone may come back under another resource,
        // while another account cannot take over its identifier.
        if (known->account.compare(account, Qt::CaseInsensitive) != 0) {
            if (mayWarn(command, "another account's phone"))
                qCWarning(lcSite).noquote()
                    << command << "from" << LogThrottle::identifier(m_requester) << "refused: phone"
                    << LogThrottle::identifier(phone) << "belongs to" << LogThrottle::identifier(known->account);
            return nullptr;
        }
        // The lookup above gives a const record; this one can be changed.
        return &m_home.mobileDevice(phone);
    }
    const auto owned = std::count_if(m_home.mobileDevices().begin(), m_home.mobileDevices().end(),
                                     [&account](const SiteHome::MobileDevice& device) {
                                         return device.account.compare(account, Qt::CaseInsensitive) == 0;
                                     });
    // The new phone is not counted yet, hence ">=": the last one allowed is created when the
    // account owns one less than the maximum.
    if (owned >= maximumPhonesPerAccount) {
        if (mayWarn(command, "too many phones"))
            qCWarning(lcSite).noquote() << command << "from" << LogThrottle::identifier(m_requester)
                                        << "refused:" << LogThrottle::identifier(account) << "has" << owned
                                        << "phones already";
        return nullptr;
    }
    // mobileDevice() adds the missing record, so it is called after the checks; a refused call
    // leaves no record behind. Setting the jid here lets a beacon reach a phone whose first
    // message was only a status.
    SiteHome::MobileDevice& created = m_home.mobileDevice(phone);
    created.account = account;
    created.jid = m_requester;
    return &created;
}

// The kind of change goes into "t" and the details into the dictionary. The event enters the
// history in full, although the requester is left out when it is sent.
void SiteCommands::publishMobileChange(const QString& phone, const char* type, SiteEvent::Attributes dictionary) {
    SiteEvent event{phone, now(), {{QStringLiteral("t"), QString::fromLatin1(type)}}, std::move(dictionary)};
    // The phone that told us knows already.
    publish(std::move(event), m_requester);
}

void SiteCommands::updateMobileDeviceNameAddressPlatformModelVersion(const QString& phone, const QString& name,
                                                                     const QString& address, const QString& platform,
                                                                     const QString& model, const QString& version) {
    SiteHome::MobileDevice* device = phoneOfRequester(phone, "updateMobileDevice_name_address_platform_model_version");
    if (!device)
        return;
    // The account's phone signed in again, perhaps under another resource.
    device->jid = m_requester;
    device->name = name;
    device->address = address;
    device->platform = platform;
    device->model = model;
    device->version = version;
    // Published at each registration, changed or not, unlike caller and status. The address is
    // kept in the record but is not part of the event.
    publishMobileChange(phone, "registration",
                        {{QStringLiteral("name"), name},
                         {QStringLiteral("platform"), platform},
                         {QStringLiteral("model"), model},
                         {QStringLiteral("version"), version}});
}

void SiteCommands::updateMobileDeviceCaller(const QString& phone, const QString& caller) {
    SiteHome::MobileDevice* device = phoneOfRequester(phone, "updateMobileDevice_caller");
    // The same caller twice in a row is stored and announced once.
    if (!device || device->lastCaller == caller)
        return;
    device->lastCaller = caller;
    publishMobileChange(phone, "caller", {{QStringLiteral("caller"), caller}});
}

void SiteCommands::updateMobileDeviceStatus(const QString& phone, const QString& status) {
    SiteHome::MobileDevice* device = phoneOfRequester(phone, "updateMobileDevice_status");
    // Phones repeat their status every few seconds; only a change is news.
    if (!device || device->status == status)
        return;
    device->status = status;
    publishMobileChange(phone, "status", {{QStringLiteral("status"), status}});
}

void SiteCommands::updateLatitudeLongitudeForDevice(double latitude, double longitude, const QString& phone) {
    // The finite check is needed besides the bounds, as comparisons with NaN are false and would
    // let it pass. The bounds themselves, 90 and 180, are valid. Since this runs before
    // phoneOfRequester, a bad position does not create a phone record.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90.0 ||
        std::abs(longitude) > 180.0) {
        if (mayWarn("updateLatitude_longitude_forDevice", "out of range"))
            qCWarning(lcSite) << "position of" << LogThrottle::identifier(phone) << "out of range:" << latitude
                              << longitude;
        return;
    }
    SiteHome::MobileDevice* device = phoneOfRequester(phone, "updateLatitude_longitude_forDevice");
    if (!device)
        return;
    device->latitude = latitude;
    device->longitude = longitude;
    // A valid position ends an earlier location error.
    device->locationError.clear();
    // Events carry six decimals, so 52.5 is sent as "52.500000"; the record keeps the full double.
    publishMobileChange(phone, "location",
                        {{QStringLiteral("latitude"), QString::number(latitude, 'f', 6)},
                         {QStringLiteral("longitude"), QString::number(longitude, 'f', 6)}});
}

void SiteCommands::updateLocationErrorForDevice(const QString& error, const QString& phone) {
    SiteHome::MobileDevice* device = phoneOfRequester(phone, "updateLocationError_forDevice");
    if (!device)
        return;
    // The last known position stays in the record beside the error.
    device->locationError = error;
    publishMobileChange(phone, "location_error", {{QStringLiteral("error"), error}});
}

void SiteCommands::beaconMobileDevice(const QString& phone) {
    // Looks the phone up without phoneOfRequester, so a phone of another account can be called
    // too, and an unknown identifier does not create a record.
    const SiteHome::MobileDevice* device = m_home.findMobileDevice(phone);
    if (!device || device->jid.isEmpty()) {
        if (mayWarn("beaconMobileDevice", "unknown phone"))
            qCWarning(lcSite) << "beacon for a phone that never registered:" << LogThrottle::identifier(phone);
        return;
    }
    // Goes to the address stored when the record was created or at the latest registration,
    // whichever came last.
    send(device->jid, SiteReports::beacon(phone));
}

// ---- cameras and recorders ----

void SiteCommands::sendPhotoListTo(const QString& to, const QString& camera) {
    // A copy, so that sorting leaves the home's own order alone; captureImageWithCamera relies on
    // that order to find its oldest capture.
    std::vector<SiteHome::Photo> photos = m_home.photos(camera);
    // Oldest first: phones fetch from the end of the list, so the newest photos come first.
    std::stable_sort(photos.begin(), photos.end(),
                     [](const SiteHome::Photo& a, const SiteHome::Photo& b) { return a.taken < b.taken; });
    QStringList identifiers;
    for (const SiteHome::Photo& photo : photos)
        identifiers.append(photo.identifier);
    send(to, SiteReports::photoList(camera, identifiers));
}

void SiteCommands::captureImageWithCamera(const QString& camera) {
    if (!deviceOfKind(camera, {kCamera}, "captureImageWithCamera"))
        return;
    // A reference to the home's own list: the capture is added to it and old ones are removed from
    // it below.
    std::vector<SiteHome::Photo>& photos = m_home.photos(camera);
    const QDateTime when = now();

    // The new picture: the camera's latest view with the time of the capture written on it.
    QImage image;
    // This iterator has to be used before push_back(), which may move the vector's elements.
    const auto latest =
        std::max_element(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.taken < b.taken; });
    // A photo holds either JPEG bytes in memory, as captures do, or the path of a file; empty
    // bytes mean the file is to be read.
    if (latest != photos.end())
        image = latest->jpeg.isEmpty() ? QImage(latest->file) : QImage::fromData(latest->jpeg, "JPEG");
    // Reached when the camera has no photos yet or the latest one cannot be read; a plain picture
    // takes its place.
    if (image.isNull()) {
        image = QImage(640, 480, QImage::Format_RGB32);
        image.fill(QColor(40, 60, 90));
    }
    // QPainter cannot draw on images with a colour table, so whatever was loaded is converted
    // first.
    image = image.convertToFormat(QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        // A strip along the lower edge: in a picture 480 high it begins at 444.
        const QRect band(0, image.height() - 36, image.width(), 36);
        painter.fillRect(band, QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(band.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("%1  %2").arg(
                             m_home.device(camera) ? XmlDocument::attributeText(m_home.device(camera), "n") : camera,
                             SiteDates::photoTime(when)));
    }
    // Two captures within the same second share the time part of the identifier and differ by this
    // count.
    ++m_captureCount;
    const QString identifier =
        QStringLiteral("capture-%1-%2").arg(when.toString(QStringLiteral("yyyyMMddHHmmss"))).arg(m_captureCount);
    // The empty path and the filled bytes mark this photo as a capture for the limit below.
    photos.push_back({identifier, when, QString(), encodeJpeg(image)});
    // Captures are appended as they are taken, so the first one found is the oldest.
    const auto isCapture = [](const SiteHome::Photo& photo) { return !photo.jpeg.isEmpty(); };
    // One photo is added per call, so removing one is enough to keep the limit. Photos that come
    // from files are neither counted nor removed.
    if (std::count_if(photos.begin(), photos.end(), isCapture) > maximumCapturesPerCamera)
        photos.erase(std::find_if(photos.begin(), photos.end(), isCapture));

    // Subscribers get the new list instead of an event. The requester receives it here only if it
    // has subscribed.
    for (const QString& subscriber : m_subscribers)
        sendPhotoListTo(subscriber, camera);
}

void SiteCommands::fetchPhotoListForCamera(const QString& camera) {
    if (deviceOfKind(camera, {kCamera}, "fetchPhotoListForCamera"))
        sendPhotoListTo(m_requester, camera);
}

// Sends one photo to the requester, scaled to fit the given box. Unknown cameras, sizes below 1,
// unknown photos and unreadable pictures end the call without a reply.
void SiteCommands::fetchPhotoForCameraWidthHeight(const QString& photo, const QString& camera, qint64 width,
                                                  qint64 height) {
    if (!deviceOfKind(camera, {kCamera}, "fetchPhoto_forCamera_width_height"))
        return;
    if (width < 1 || height < 1) {
        if (mayWarn("fetchPhoto_forCamera_width_height", "size"))
            qCWarning(lcSite) << "photo" << LogThrottle::identifier(photo) << "asked at" << width << "x" << height;
        return;
    }
    const std::vector<SiteHome::Photo>& photos = m_home.photos(camera);
    const auto found = std::find_if(photos.begin(), photos.end(),
                                    [&photo](const SiteHome::Photo& p) { return p.identifier == photo; });
    if (found == photos.end()) {
        if (mayWarn("fetchPhoto_forCamera_width_height", "unknown photo"))
            qCWarning(lcSite) << "camera" << LogThrottle::identifier(camera) << "has no photo"
                              << LogThrottle::identifier(photo);
        return;
    }
    QImage image = found->jpeg.isEmpty() ? QImage(found->file) : QImage::fromData(found->jpeg, "JPEG");
    if (image.isNull()) {
        if (mayWarn("fetchPhoto_forCamera_width_height", "unreadable photo"))
            qCWarning(lcSite) << "photo" << LogThrottle::identifier(photo) << "of" << LogThrottle::identifier(camera)
                              << "cannot be read";
        return;
    }
    // A request for 10000 by 800 becomes a box of 4096 by 800.
    const QSize box(int(std::min(width, largestPhotoSide)), int(std::min(height, largestPhotoSide)));
    // Phones ask for their screen size; the photo never gets larger than it was taken.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    send(m_requester, SiteReports::photo(camera, photo, SiteDates::photoTime(found->taken), encodeJpeg(image)));
}

void SiteCommands::fetchRecordingsForTivo(const QString& recorder) {
    if (!deviceOfKind(recorder, {kRecorder}, "fetchRecordingsForTivo"))
        return;
    // The listing stays in the home and a copy is sent. Without a listing, the requester still
    // gets an answer: an empty "recordings" element that names the recorder.
    if (xmlNodePtr listing = m_home.recordings(recorder)) {
        send(m_requester, SiteReports::copyOf(listing));
    } else {
        XmlDocument empty = SiteReports::withRoot("recordings");
        SiteReports::setAttribute(empty.root(), QStringLiteral("recorder"), recorder);
        send(m_requester, std::move(empty));
    }
}

// ---- sending ----

void SiteCommands::publish(SiteEvent event, const QString& except) {
    // Stored first and regardless of subscribers, so history requests find the event even if no
    // phone was listening.
    m_home.addEvent(event);
    for (const QString& subscriber : m_subscribers) {
        // Compared as full addresses, so other phones of the same account still get the event.
        if (subscriber == except)
            continue;
        qCDebug(lcSiteEvents).noquote() << "event for" << event.deviceIdentifier << "to" << subscriber;
        // The payload is built anew for each subscriber because send() consumes it. m_subscribers
        // is being walked here, so neither the gate nor the sender may add or remove a subscriber
        // during the call.
        send(subscriber, SiteReports::event(event));
    }
}

void SiteCommands::send(const QString& to, XmlDocument payload) {
    // Lets callers pass on an empty address or a null document without a check of their own;
    // nothing is sent then.
    if (to.isEmpty() || payload.isNull())
        return;
    // The gate, if one is set, sees the finished payload and can hold it back. It must be asked
    // before the payload is moved into the sender.
    if (m_reportGate && !m_reportGate(to, payload))
        return;
    if (m_sender)
        m_sender(to, std::move(payload));
}
