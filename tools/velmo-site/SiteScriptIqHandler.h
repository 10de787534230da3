#pragma once

#include <QXmppClientExtension.h>

#include "SiteLog.h"
#include "platform/LogThrottle.h"

// Claims the script requests phones send (an IQ whose "query" is in the namespace
// "velmo:script") and hands on the text of those from contacts of the site's roster, after
// answering each with its (empty) result. It comes first among the client's extensions and also
// claims every other IQ of an account that is not a contact: the site does not know the sender, so
// it answers nothing (no result, no error, no version or disco answer) and runs nothing. IQs of the
// service and of the site's own account are left to QXmpp.
class SiteScriptIqHandler : public QXmppClientExtension {
    Q_OBJECT
public:
    // Longer scripts are not scripts a phone sends; they are dropped unread.
    static constexpr int maximumScriptLength = 64 * 1024;

    bool handleStanza(const QDomElement& stanza) override;
    // Whether a full address is a resource of a contact of the site's roster.
    bool isContact(const QString& jid);

private:
    // An account other than the site's own that is not in its roster.
    bool isStranger(const QString& jid);

    LogThrottle m_warnings{lcSite};

signals:
    void scriptReceived(const QString& from, const QString& script);
};
