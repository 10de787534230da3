/*
 * Passes calls on to the wrapped client, noting the time before each stanza goes out.
 */
#include "TimedXmppClient.h"

TimedXmppClient::TimedXmppClient(std::unique_ptr<XmppClient> client)
    : m_client(std::move(client)) {}

TimedXmppClient::~TimedXmppClient() {
    // Keeps events from reaching the delegate while the wrapped client is destroyed.
    m_client->setDelegate(nullptr);
}

void TimedXmppClient::connectToService(const ConnectionSettings& settings) {
    // The events go straight to whoever installed this client.
    m_client->setDelegate(delegate());
    m_client->connectToService(settings);
}

void TimedXmppClient::sendElement(xmlNodePtr stanza) {
    sentAt.push_back(std::chrono::steady_clock::now());
    m_client->sendElement(stanza);
}
