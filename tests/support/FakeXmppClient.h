#pragma once

#include <chrono>
#include <vector>

#include <QByteArrayList>

#include "link/XmppClient.h"
#include "link/XmppClientDelegate.h"

// An XMPP client for unit tests of the link: records what would be connected and sent, and lets
// the test inject what the service would report.
class FakeXmppClient : public XmppClient {
public:
    // Settings of every connectToService call, in order.
    QList<ConnectionSettings> connections;
    int disconnects = 0;
    int signOffs = 0; // of the disconnects, those of an exiting app
    int authentications = 0;
    int rosterFetches = 0;
    // Stanzas handed to sendElement while established, serialised.
    QByteArrayList sent;
    // The moment each of them left, on the monotonic clock Qt's timers run on.
    std::vector<std::chrono::steady_clock::time_point> sentAt;
    void forgetSent() {
        sent.clear();
        sentAt.clear();
    }
    // Stanzas handed over while not established (the client drops them).
    int dropped = 0;

    bool connectedFlag = false;
    bool established = false; // authenticated and bound: stanzas go out
    bool resumed = false;     // the session now open is a lost one the service brought back
    QString jid;
    QList<RosterContact> rosterContacts;

    bool isConnected() const override { return connectedFlag; }
    void connectToService(const ConnectionSettings& settings) override;
    void disconnectFromService() override;
    void signOff() override {
        ++signOffs;
        disconnectFromService();
    }
    void authenticate() override { ++authentications; }
    void fetchRoster() override { ++rosterFetches; }
    void sendElement(xmlNodePtr stanza) override;
    bool sessionResumed() const override { return resumed; }
    QString fullJid() const override { return jid; }
    QList<RosterContact> roster() const override { return rosterContacts; }

    // Drives the delegate through a successful sign-in up to the first roster update.
    void signIn(const QString& fullJid, const QList<RosterContact>& contacts);
    // Delivers an IQ as the service would: `xml` is the whole IQ; its last child is the payload.
    void injectIq(const QByteArray& xml, const QString& from);
};
