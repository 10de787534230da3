#pragma once

#include "link/XmppClient.h"

// A client that never connects: it only holds a roster and an own address. Tools that replay site
// reports through the connection manager put it behind the manager; anything sent is dropped, as
// a real client drops stanzas while not signed in.
class OfflineXmppClient : public XmppClient {
public:
    OfflineXmppClient(const QString& ownJid, const QList<RosterContact>& roster)
        : m_jid(ownJid)
        , m_roster(roster) {}

    bool isConnected() const override { return false; }
    void connectToService(const ConnectionSettings&) override {}
    void disconnectFromService() override {}
    void authenticate() override {}
    void fetchRoster() override {}
    void sendElement(xmlNodePtr) override {}
    QString fullJid() const override { return m_jid; }
    QList<RosterContact> roster() const override { return m_roster; }

private:
    QString m_jid;
    QList<RosterContact> m_roster;
};
