/*
 * Stands in for the network side of the link. Calls from the link are recorded or counted, while
 * signIn() and injectIq() push events up through the delegate. `established` decides whether a
 * stanza is kept or only counted as dropped.
 */
#include "support/FakeXmppClient.h"

#include "platform/XmlDocument.h"

void FakeXmppClient::connectToService(const ConnectionSettings& settings) {
    connections.append(settings);
    if (delegate())
        delegate()->xmppClientConnecting();
}

void FakeXmppClient::disconnectFromService() {
    ++disconnects;
    connectedFlag = false;
    established = false;
}

void FakeXmppClient::sendElement(xmlNodePtr stanza) {
    if (!established) {
        ++dropped;
        return;
    }
    // Serialised at once, so the record does not depend on the stanza living on after the call.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, stanza->doc, stanza, 0, 0);
    sent.append(QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer)));
    sentAt.push_back(std::chrono::steady_clock::now());
    xmlBufferFree(buffer);
}

void FakeXmppClient::signIn(const QString& fullJid, const QList<RosterContact>& contacts) {
    jid = fullJid;
    connectedFlag = true;
    // `established` is still false here, so a stanza the delegate sends from this callback counts
    // as dropped.
    delegate()->xmppClientConnected();
    established = true;
    delegate()->xmppClientAuthenticated();
    rosterContacts = contacts;
    delegate()->xmppClientRosterUpdated();
}

void FakeXmppClient::injectIq(const QByteArray& xml, const QString& from) {
    const XmlDocument iq = XmlDocument::parse(xml);
    delegate()->xmppClientReceivedIq(XmlDocument::lastChildElement(iq.root()), from);
}
