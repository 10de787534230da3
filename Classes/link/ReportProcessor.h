#pragma once

#include <memory>

#include <QString>

#include <libxml/tree.h>

#include "model/Device.h"
#include "model/Site.h"
#include "model/Tivo.h"

class Camera;
class XMPPManager;

// Turns the payload of an IQ from a site into changes of the home model (the body of
// XMPPManager::processMessageFrom): a new site with its devices, snapshots and triggers, events
// for devices, and the routing map that sends later commands to the site that owns an object.
// Payloads are outside input: anything unexpected is ignored, never trusted.
class ReportProcessor {
public:
    // The devices, snapshots and triggers one site may add, together; the rest of its report is
    // left out with one log line. Above the largest home the benchmarks build (16,000 devices).
    static constexpr int maximumObjectsPerSite = 20000;

    explicit ReportProcessor(XMPPManager& manager)
        : m_manager(manager) {}

    void processMessageFrom(xmlNodePtr payload, const QString& from);

    // The event record of an "e" or "event" element: every attribute as text, then "date" parsed
    // from "dt" (left out when it does not parse).
    static EventRecord eventRecordForElement(const xmlNode* element);
    // The show record of a "recording" or "folder" element (a folder with all it holds).
    static ShowRecord dictForRecording(const xmlNode* element);
    // The sender's address without its resource.
    static QString bareJid(const QString& fullJid);

private:
    void processSiteInformation(const xmlNode* payload, const QString& from);
    // A registered site heard again under another resource of the account it registered from is
    // that site after its service restarted: the objects it reports route to the new resource.
    void takeOverRoutes(const xmlNode* payload, Site& site, const QString& from);
    void processEventList(const xmlNode* payload, const QString& from);
    void processEvent(const xmlNode* payload, const QString& from);
    // Reports handled with the phones, cameras and recorder.
    void processBeacon(const xmlNode* payload);
    void processPhotoList(const xmlNode* payload, const QString& from);
    void processPhoto(const xmlNode* payload, const QString& from);
    void processRecordings(const xmlNode* payload, const QString& from);
    // The camera a photo report is for; none when the identifier names no camera of the sender's.
    std::shared_ptr<Camera> cameraFor(const xmlNode* payload, const QString& from);

    // An identifier belongs, for the run, to the account (bare address) of the site that first
    // reported it. Routes only ever move between that account's resources, so the route of an
    // identifier names its owner.
    // Whether the sender may report an object with the identifier: no site has reported it yet,
    // or one of the sender's account has. A refusal is logged, once per identifier.
    bool mayClaim(const QString& identifier, const QString& from);
    // Whether the sender's account owns the identifier: only the owner's events, photo lists,
    // photos and recordings reach its objects.
    bool owns(const QString& identifier, const QString& from);

    // Whether a reported device is one of the account's other phones, kept in the home model only
    // when the user asked to see them.
    static bool isMobileDevice(const Device& device);

    XMPPManager& m_manager;
};
