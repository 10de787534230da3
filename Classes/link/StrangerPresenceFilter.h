#pragma once

#include <functional>

#include <QString>

#include <qxmpp/QXmppClientExtension.h>

// Takes presences from addresses outside the roster before QXmpp's roster manager sees them. Any
// account on the service can send the phone a presence; the roster manager would keep each one
// (a stranger's thousand resources, a thousand entries) and report it as a change, which redraws
// the console and the tray. Presences of the account itself and of the service pass.
class StrangerPresenceFilter : public QXmppClientExtension {
    Q_OBJECT
public:
    // `known` answers whether a bare address is the account's, the service's or in the roster.
    explicit StrangerPresenceFilter(std::function<bool(const QString& bareJid)> known);

    bool handleStanza(const QDomElement& stanza) override;

private:
    std::function<bool(const QString&)> m_known;
};
