#include "link/XMPPManager.h"

#include <QTimer>

#include "app/NotificationNames.h"
#include "app/SharedInstance.h"
#include "link/ReportProcessor.h"
#include "platform/NotificationCenter.h"

namespace {
XMPPManager::ClientFactory& clientFactory() {
    static XMPPManager::ClientFactory factory;
    return factory;
}
} // namespace

XMPPManager* XMPPManager::sharedManager() {
    return SharedInstance<XMPPManager>::get();
}

void XMPPManager::resetSharedForTesting() {
    SharedInstance<XMPPManager>::resetForTesting();
}

void XMPPManager::setClientFactory(ClientFactory factory) {
    clientFactory() = std::move(factory);
}

XMPPManager::XMPPManager()
    : m_connectionStatus(QStringLiteral("Initializing...")) {
    m_iqTimer = new QTimer(this);
    m_iqTimer->setInterval(500);
    connect(m_iqTimer, &QTimer::timeout, this, &XMPPManager::sendNextIq);
    m_iqTimer->start();
}

XMPPManager::~XMPPManager() = default;

void XMPPManager::go() {
    // TODO(link): sign-in
}

void XMPPManager::setConnectionStatus(const QString& status) {
    m_connectionStatus = status;
}

void XMPPManager::setStatusDetails(const std::optional<QString>& details) {
    m_statusDetails = details;
}

void XMPPManager::setConnected(bool connected) {
    m_connected = connected;
}

QString XMPPManager::myJid() const {
    return m_client ? m_client->fullJid() : QString();
}

void XMPPManager::sendStatus() {}

void XMPPManager::fetchCredentials() {
    NotificationCenter::defaultCenter().postNotification(NotificationNames::fetchCredentials);
}

bool XMPPManager::isRosterContact(const QString& bareJid) const {
    if (!m_client)
        return false;
    const auto roster = m_client->roster();
    for (const auto& contact : roster) {
        if (contact.bareJid == bareJid)
            return true;
    }
    return false;
}

QStringList XMPPManager::rosterResources() const {
    QStringList resources;
    if (!m_client)
        return resources;
    const auto roster = m_client->roster();
    for (const auto& contact : roster)
        resources += contact.resources;
    return resources;
}

void XMPPManager::sendIqTo(XmlDocument iq, const QString& to) {
    xmlSetProp(iq.root(), reinterpret_cast<const xmlChar*>("to"),
               reinterpret_cast<const xmlChar*>(to.toUtf8().constData()));
    m_pendingIqs.push_back(std::move(iq));
}

void XMPPManager::sendNextIq() {
    if (m_pendingIqs.empty())
        return;
    XmlDocument iq = std::move(m_pendingIqs.front());
    m_pendingIqs.pop_front();
    if (m_client)
        m_client->sendElement(iq.root());
}

void XMPPManager::sendCommandForDevice(const QString&, const std::shared_ptr<Device>&) {}
void XMPPManager::sendCommandForSnapshot(const QString&, const std::shared_ptr<Snapshot>&) {}
void XMPPManager::sendCommandForTrigger(const QString&, const std::shared_ptr<Trigger>&) {}
void XMPPManager::broadcastCommand(const QString&) {}
void XMPPManager::fetchEventsForDevice(const std::shared_ptr<Device>&) {}

void XMPPManager::processMessageFrom(xmlNodePtr payload, const QString& from) {
    ReportProcessor(*this).processMessageFrom(payload, from);
}

void XMPPManager::xmppClientConnecting() {}
void XMPPManager::xmppClientConnected() {}
void XMPPManager::xmppClientCouldNotConnect(const QString&) {}
void XMPPManager::xmppClientAuthenticated() {}
void XMPPManager::xmppClientNotAuthenticated(const QString&) {}
void XMPPManager::xmppClientDisconnected() {}
void XMPPManager::xmppClientRosterUpdated() {}

void XMPPManager::xmppClientReceivedIq(xmlNodePtr payload, const QString& from) {
    processMessageFrom(payload, from);
}

void XMPPManager::xmppClientReceivedStreamError(const QString&) {}
