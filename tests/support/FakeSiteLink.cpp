/*
 * Signs a fake client in to a fresh shared XMPPManager and reads back the commands sent through
 * it. Requests come from two places, stanzas the client has sent and those still queued in the
 * manager, so tests need not wait for the queue. The manager is reset on both construction and
 * destruction.
 */
#include "support/FakeSiteLink.h"

#include "link/VelmoMessage.h"
#include "link/XMPPManager.h"
#include "platform/XmlDocument.h"
#include "support/FakeXmppClient.h"

FakeSiteLink::FakeSiteLink(const QStringList& siteResources) {
    XMPPManager::resetSharedForTesting();
    auto client = std::make_unique<FakeXmppClient>();
    // The plain pointer is taken before the manager receives ownership.
    m_client = client.get();
    XMPPManager::sharedManager()->installClient(std::move(client));
    QList<XmppClient::RosterContact> contacts;
    // "a@b/Home" becomes contact "a@b" with that full address as its resource.
    for (const QString& resource : siteResources)
        contacts.append({resource.section(QLatin1Char('/'), 0, 0), {resource}});
    m_client->signIn(ownJid, contacts);
}

FakeSiteLink::~FakeSiteLink() {
    XMPPManager::resetSharedForTesting();
}

QList<FakeSiteLink::Request> FakeSiteLink::requests() const {
    QList<Request> all;
    for (const QByteArray& stanza : m_client->sent) {
        const XmlDocument iq = XmlDocument::parse(stanza);
        all.append({VelmoMessage::to(iq), VelmoMessage::script(iq)});
    }
    for (const XmlDocument& iq : XMPPManager::sharedManager()->pendingIqs())
        all.append({VelmoMessage::to(iq), VelmoMessage::script(iq)});
    return all;
}

QStringList FakeSiteLink::scripts(const QString& prefix) const {
    QStringList matching;
    const auto all = requests();
    for (const Request& request : all) {
        if (request.script.startsWith(prefix))
            matching.append(request.script);
    }
    return matching;
}

void FakeSiteLink::sendQueued() {
    XMPPManager* manager = XMPPManager::sharedManager();
    while (!manager->pendingIqs().empty())
        manager->sendNextIq();
}

void FakeSiteLink::clear() {
    m_client->forgetSent();
    XMPPManager* manager = XMPPManager::sharedManager();
    while (!manager->pendingIqs().empty())
        manager->sendNextIq();
    // Emptying the queue sent its commands to the client, so they are forgotten as well.
    m_client->forgetSent();
}
