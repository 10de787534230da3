#pragma once

#include <QXmppClientExtension.h>

// Claims the script requests phones send (an IQ whose "query" is in the namespace
// "velmo:script") and hands their text on. Every other stanza is left to QXmpp.
class SiteScriptIqHandler : public QXmppClientExtension {
    Q_OBJECT
public:
    // Longer scripts are not scripts a phone sends; they are dropped unread.
    static constexpr int maximumScriptLength = 64 * 1024;

    bool handleStanza(const QDomElement& stanza) override;

signals:
    void scriptReceived(const QString& from, const QString& script);
};
