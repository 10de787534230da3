#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>

#include "platform/XmlDocument.h"

class SiteScriptIqHandler;

// The site's session with the messaging service: signs in as the site account over TLS
// (required, and verified against the CA file given), hands on the scripts that roster
// contacts send, and sends reports to roster contacts only.
class SiteConnection : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString jid; // the site account with its resource: home@velmo.online/site
        QString password;
        QString host; // the domain of the address when empty
        quint16 port = 5222;
        QString caFile; // system store when empty
    };

    explicit SiteConnection(QObject* parent = nullptr);

    bool start(const Settings& settings, QString* error = nullptr);
    void send(const QString& to, XmlDocument payload);

signals:
    // A script from a contact of the site's roster; scripts from anyone else are dropped.
    void scriptReceived(const QString& from, const QString& script);
    // A full address went offline.
    void resourceUnavailable(const QString& jid);
    // The first sign-in failed (service unreachable, certificate refused, wrong password).
    void signInFailed(const QString& reason);

private:
    // After a lost session (the service restarted, say): signs in again after a wait that grows
    // from one second to ten, until the service is back.
    void reconnectLater();

    QXmppClient m_client;
    QXmppConfiguration m_configuration;
    SiteScriptIqHandler* m_handler;
    bool m_signedIn = false;
    QTimer m_reconnect;
    int m_reconnectDelayMs = 0;
};
