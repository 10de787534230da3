#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>

#include <libxml/tree.h>

#include "SiteEvent.h"
#include "platform/XmlDocument.h"

// Everything the site knows about its home: the device, snapshot and trigger elements it reports
// (kept as elements and updated in place as states change), the events of every device, camera
// photos, recorder listings and the phones that registered with it.
//
// The fixture file is a "site-information" document as the site sends it, plus site-only elements
// that never leave the site: "history" (past events), "calls" (past calls of a phone line),
// "photos" (camera photos as image files), "recordings" (recorder listings) and, inside a
// trigger, "action" (the script the trigger runs).
class SiteHome {
public:
    struct Photo {
        QString identifier;
        QDateTime taken;
        QString file;    // image file, or
        QByteArray jpeg; // the image itself (captures)
    };

    struct MobileDevice {
        QString identifier;
        QString account; // the bare address that first named it; only that account changes it
        QString jid;     // the full address it last registered from; beacons go there
        QString name;
        QString address;
        QString platform;
        QString model;
        QString version;
        QString status = QStringLiteral("Unknown");
        QString lastCaller;
        QString locationError;
        std::optional<double> latitude;
        std::optional<double> longitude;
    };

    static constexpr int maximumEventsPerDevice = 5000;

    bool loadFile(const QString& path, QString* error = nullptr);
    // Relative photo files are found in baseDirectory; past events are placed before now.
    bool loadText(const QByteArray& xml, const QString& baseDirectory, QString* error = nullptr,
                  const QDateTime& now = QDateTime::currentDateTime());

    QString name() const { return m_name; }
    xmlNodePtr device(const QString& identifier) const { return m_devices.value(identifier); }
    const std::vector<xmlNodePtr>& devices() const { return m_deviceOrder; }
    static QString kind(const xmlNode* device);
    xmlNodePtr snapshot(const QString& identifier) const { return m_snapshots.value(identifier); }
    xmlNodePtr trigger(const QString& identifier) const { return m_triggers.value(identifier); }
    QString triggerAction(const QString& identifier) const { return m_triggerActions.value(identifier); }
    xmlNodePtr recordings(const QString& recorder) const { return m_recordings.value(recorder); }

    bool isCamera(const QString& identifier) const;
    std::vector<Photo>& photos(const QString& camera) { return m_photos[camera]; }

    void addEvent(SiteEvent event);
    const std::vector<SiteEvent>& events(const QString& identifier) const;
    std::vector<SiteEvent> eventsOn(const QString& identifier, const QDate& day) const;

    // Creates the record on first use.
    MobileDevice& mobileDevice(const QString& identifier);
    const MobileDevice* findMobileDevice(const QString& identifier) const;
    const std::vector<MobileDevice>& mobileDevices() const { return m_mobileDevices; }

    // The "site-information" report with the current state of everything, registered phones
    // included as "Mobile Device" devices.
    XmlDocument environment() const;

private:
    bool readHistory(xmlNodePtr history, const QDateTime& now, QString* error);
    bool readCalls(xmlNodePtr calls, const QDateTime& now, QString* error);
    bool readPhotos(xmlNodePtr photos, const QDateTime& now, QString* error);

    XmlDocument m_fixture;
    QString m_baseDirectory;
    QString m_name;
    QHash<QString, xmlNodePtr> m_devices;
    std::vector<xmlNodePtr> m_deviceOrder;
    QHash<QString, xmlNodePtr> m_snapshots;
    QHash<QString, xmlNodePtr> m_triggers;
    QHash<QString, QString> m_triggerActions;
    QHash<QString, xmlNodePtr> m_recordings;
    std::map<QString, std::vector<Photo>> m_photos;
    QHash<QString, std::vector<SiteEvent>> m_events;
    std::vector<MobileDevice> m_mobileDevices;
};
