#pragma once

#include <QString>

#include <libxml/tree.h>

class XMPPManager;

// Turns the payload of an IQ from a site into changes of the home model (the body of
// XMPPManager::processMessageFrom).
class ReportProcessor {
public:
    explicit ReportProcessor(XMPPManager& manager)
        : m_manager(manager) {}

    void processMessageFrom(xmlNodePtr payload, const QString& from);

private:
    XMPPManager& m_manager;
};
