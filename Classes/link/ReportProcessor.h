#pragma once

#include <memory>

#include <QString>

#include <libxml/tree.h>

#include "model/Device.h"

class XMPPManager;

// Turns the payload of an IQ from a site into changes of the home model (the body of
// XMPPManager::processMessageFrom): a new site with its devices, snapshots and triggers, events
// for devices, and the routing map that sends later commands to the site that owns an object.
// Payloads are outside input: anything unexpected is ignored, never trusted.
class ReportProcessor {
public:
    explicit ReportProcessor(XMPPManager& manager)
        : m_manager(manager) {}

    void processMessageFrom(xmlNodePtr payload, const QString& from);

    // The event record of an "e" or "event" element: every attribute as text, then "date" parsed
    // from "dt" (left out when it does not parse).
    static EventRecord eventRecordForElement(const xmlNode* element);
    // The sender's address without its resource.
    static QString bareJid(const QString& fullJid);

private:
    void processSiteInformation(const xmlNode* payload, const QString& from);
    void processEventList(const xmlNode* payload);
    void processEvent(const xmlNode* payload);
    // Reports handled with the phones, cameras and recorder.
    void processBeacon(const xmlNode* payload);
    void processPhotoList(const xmlNode* payload);
    void processPhoto(const xmlNode* payload);
    void processRecordings(const xmlNode* payload);

    // Whether a reported device is one of the account's other phones, kept in the home model only
    // when the user asked to see them.
    static bool isMobileDevice(const Device& device);

    XMPPManager& m_manager;
};
