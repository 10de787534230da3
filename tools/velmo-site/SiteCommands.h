#pragma once

#include <functional>
#include <vector>

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <libxml/tree.h>

#include "SiteEvent.h"
#include "SiteHome.h"
#include "SiteLog.h"
#include "platform/LogThrottle.h"
#include "platform/XmlDocument.h"

// What the site does on each of the commands phones send, and the reports it answers with.
// Reports leave through the sender given at construction, addressed to a full XMPP address:
// state changes go to every phone that asked for the environment, answers to the phone that
// asked (the requester of the script being run).
//
// What a phone names is checked against the requester: the environment and a device's history go
// only to the requester's own address, and a phone identifier belongs to the account (bare address)
// that first named it; another account's registration or update for it changes nothing.
class SiteCommands {
public:
    using Sender = std::function<void(const QString& to, XmlDocument payload)>;
    // Asked before each report leaves; false keeps it at the site (the script's limits).
    using ReportGate = std::function<bool(const QString& to, const XmlDocument& payload)>;
    // Runs a script of the site itself (a trigger's action) as if the requester had sent it.
    using ScriptRunner = std::function<void(const QString& script)>;

    struct Command {
        const char* name;
        // One letter per argument: "s" text, "i" whole number, "f" real number.
        const char* signature;
        void (*run)(SiteCommands& commands, const QVariantList& arguments);
    };
    // The 26 commands, in the order of the protocol's table.
    static const std::vector<Command>& table();

    // A family's phones, and then some: further identifiers of one account are refused.
    static constexpr int maximumPhonesPerAccount = 8;
    // Captures a camera keeps; the oldest goes when another is taken. Photos of the fixture stay.
    static constexpr int maximumCapturesPerCamera = 50;

    SiteCommands(SiteHome& home, Sender sender);

    void setScriptRunner(ScriptRunner runner) { m_scriptRunner = std::move(runner); }
    void setReportGate(ReportGate gate) { m_reportGate = std::move(gate); }
    // Test hook: the site's clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    const std::function<QDateTime()>& clock() const { return m_clock; }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    void setRequester(const QString& jid) { m_requester = jid; }
    QString requester() const { return m_requester; }
    const QStringList& subscribers() const { return m_subscribers; }
    void forgetSubscriber(const QString& jid);
    bool fanActive(const QString& thermostat) const { return m_fansOn.contains(thermostat); }

    void activateDevice(const QString& device);
    void deactivateDevice(const QString& device);
    void setLevelForDevice(double level, const QString& device);
    void lightsOnForHouse(const QString& house);
    void lightsOffForHouse(const QString& house);
    void allOffForHouse(const QString& house);
    void ringDevice(const QString& chime);
    void setModeForThermostat(const QString& mode, const QString& thermostat);
    void setCoolPointForThermostat(qint64 degrees, const QString& thermostat);
    void setHeatPointForThermostat(qint64 degrees, const QString& thermostat);
    void activateFanForThermostat(const QString& thermostat);
    void deactivateFanForThermostat(const QString& thermostat);
    void activateSnapshot(const QString& snapshot);
    void fireTrigger(const QString& trigger);
    void sendEventsForDeviceToJidForDateString(const QString& device, const QString& jid, const QString& day);
    void sendEnvironmentToJid(const QString& jid);
    void updateMobileDeviceNameAddressPlatformModelVersion(const QString& phone, const QString& name,
                                                           const QString& address, const QString& platform,
                                                           const QString& model, const QString& version);
    void updateMobileDeviceCaller(const QString& phone, const QString& caller);
    void updateMobileDeviceStatus(const QString& phone, const QString& status);
    void updateLatitudeLongitudeForDevice(double latitude, double longitude, const QString& phone);
    void updateLocationErrorForDevice(const QString& error, const QString& phone);
    void beaconMobileDevice(const QString& phone);
    void captureImageWithCamera(const QString& camera);
    void fetchPhotoListForCamera(const QString& camera);
    void fetchPhotoForCameraWidthHeight(const QString& photo, const QString& camera, qint64 width, qint64 height);
    void fetchRecordingsForTivo(const QString& recorder);

    // State changes that are not commands (the event generator): set the device's reading and
    // tell the phones.
    void changeLevel(xmlNodePtr device, const QString& value);
    void changeTemperature(xmlNodePtr thermostat, const QString& value);
    void logCall(xmlNodePtr line, const QString& name, const QString& number);

private:
    xmlNodePtr deviceOfKind(const QString& identifier, const QStringList& kinds, const char* command) const;
    void setThermostatValue(const QString& thermostat, const char* attribute, const char* eventType,
                            const QString& value);
    void switchHouse(const QString& house, const QStringList& kinds, const QString& level, const char* command);
    bool applySnapshotEntry(xmlNodePtr device, const QString& state);
    // Whether a warning of this command and reason is to be logged now: a phone may send the same
    // failing call many times a second (see LogThrottle).
    bool mayWarn(const char* command, const char* reason) const;
    // Whether a named address is the requester's own (the only one answers go to).
    bool namesRequester(const QString& jid, const char* command) const;
    // The record of a phone identifier, created for the requester's account on first use; none
    // when it belongs to another account or cannot be one.
    SiteHome::MobileDevice* phoneOfRequester(const QString& phone, const char* command);
    // Records the event, and sends it to every phone that asked for the environment except
    // the one given.
    void publish(SiteEvent event, const QString& except = QString());
    void publishMobileChange(const QString& phone, const char* type, SiteEvent::Attributes dictionary);
    void send(const QString& to, XmlDocument payload);
    void sendPhotoListTo(const QString& to, const QString& camera);

    SiteHome& m_home;
    Sender m_sender;
    ScriptRunner m_scriptRunner;
    ReportGate m_reportGate;
    std::function<QDateTime()> m_clock;
    QString m_requester;
    mutable LogThrottle m_warnings{lcSite};
    QStringList m_subscribers;
    QSet<QString> m_fansOn;
    int m_triggerDepth = 0;
    int m_captureCount = 0;
};
