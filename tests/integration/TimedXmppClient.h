#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "link/XmppClient.h"

// Puts itself between the connection manager and a real client and notes the moment each stanza
// is handed over: when the manager's requests leave, free of the service's delivery times.
class TimedXmppClient : public XmppClient {
public:
    explicit TimedXmppClient(std::unique_ptr<XmppClient> client);
    ~TimedXmppClient() override;

    // Monotonic time of every stanza handed to sendElement, in order.
    std::vector<std::chrono::steady_clock::time_point> sentAt;

    bool isConnected() const override { return m_client->isConnected(); }
    void connectToService(const ConnectionSettings& settings) override;
    void disconnectFromService() override { m_client->disconnectFromService(); }
    void signOff() override { m_client->signOff(); }
    void authenticate() override { m_client->authenticate(); }
    void fetchRoster() override { m_client->fetchRoster(); }
    void sendElement(xmlNodePtr stanza) override;
    bool sessionResumed() const override { return m_client->sessionResumed(); }
    QString fullJid() const override { return m_client->fullJid(); }
    // The client it stands in front of.
    XmppClient* wrapped() const { return m_client.get(); }
    QList<RosterContact> roster() const override { return m_client->roster(); }

private:
    std::unique_ptr<XmppClient> m_client;
};
