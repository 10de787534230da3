#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

class XmppClientDelegate;

// What the connection manager needs of an XMPP client. One implementation talks to the service
// (QXmppClientAdapter); tests put a fake behind this seam.
class XmppClient {
public:
    struct ConnectionSettings {
        QString host; // where to connect; the domain when empty
        quint16 port = 5222;
        QString domain;
        QString user;     // node, before stringprep
        QString resource; // before stringprep
        QString password;
        QString caFile; // CA bundle that must sign the service certificate; system store when empty
    };

    struct RosterContact {
        QString bareJid;
        QStringList resources; // full addresses of the currently available resources
    };

    virtual ~XmppClient() = default;

    void setDelegate(XmppClientDelegate* delegate) { m_delegate = delegate; }
    XmppClientDelegate* delegate() const { return m_delegate; }

    virtual bool isConnected() const = 0;
    // Starts connecting; reports xmppClientConnecting() before returning.
    virtual void connectToService(const ConnectionSettings& settings) = 0;
    // Closes the session; everything read is acknowledged first where the service counts it.
    virtual void disconnectFromService() = 0;
    // The same as the app exits: returns once the close has left (or after a short wait).
    virtual void signOff() { disconnectFromService(); }
    virtual void authenticate() = 0;
    virtual void fetchRoster() = 0;
    // Sends a stanza built by the link. Dropped unless the session is fully established.
    virtual void sendElement(xmlNodePtr stanza) = 0;

    // Whether the session now open is a lost one brought back (stream management's resumption):
    // the service kept it meanwhile, with its roster, presences and everything sent to it.
    virtual bool sessionResumed() const { return false; }

    // The own address in full text form; empty before binding.
    virtual QString fullJid() const = 0;
    virtual QList<RosterContact> roster() const = 0;

private:
    XmppClientDelegate* m_delegate = nullptr;
};
