#pragma once

#include <QString>

#include <libxml/tree.h>

// Receives the events of an XmppClient, always on the main thread.
class XmppClientDelegate {
public:
    virtual ~XmppClientDelegate() = default;

    // Reported from within XmppClient::connectToService.
    virtual void xmppClientConnecting() = 0;
    // The stream is up and secured; authentication has not started.
    virtual void xmppClientConnected() = 0;
    virtual void xmppClientCouldNotConnect(const QString& reason) = 0;
    virtual void xmppClientAuthenticated() = 0;
    virtual void xmppClientNotAuthenticated(const QString& error) = 0;
    virtual void xmppClientDisconnected() = 0;
    // After the roster arrives, after every roster push and after every presence change.
    virtual void xmppClientRosterUpdated() = 0;
    // An IQ from another entity's full address that is neither a roster push nor the answer to one
    // of the client's own requests. `payload` is its last child element (nullptr when it has none)
    // and is valid for the duration of the call.
    virtual void xmppClientReceivedIq(xmlNodePtr payload, const QString& from) = 0;
    virtual void xmppClientReceivedStreamError(const QString& description) = 0;
};
