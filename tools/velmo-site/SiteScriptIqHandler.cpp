/*
 * Filters incoming IQs by sender before the client's other extensions see them, and turns accepted
 * script requests into the scriptReceived signal. Returning true claims a stanza and ends its
 * handling; returning false passes it on. The sender is judged first, then the kind of request,
 * then the stricter isContact, and only then is an answer sent and the text looked at. Dropped
 * requests are logged through a throttle keyed by bare address and reason.
 */
#include "SiteScriptIqHandler.h"

#include <QDomElement>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppIq.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include "SiteLog.h"

bool SiteScriptIqHandler::handleStanza(const QDomElement& stanza) {
    if (stanza.tagName() != QLatin1String("iq"))
        return false;
    const QString from = stanza.attribute(QStringLiteral("from"));
    const QString type = stanza.attribute(QStringLiteral("type"));
    const QDomElement query = stanza.firstChildElement(QStringLiteral("query"));
    const bool isScript = (type == QLatin1String("get") || type == QLatin1String("set")) && !query.isNull() &&
                          query.namespaceURI() == QLatin1String("velmo:script");
    // Anyone on the service may send these, as fast as it likes: once a minute per account.
    const QString account = QXmppUtils::jidToBareJid(from);
    // This comes before the isScript test so that every kind of IQ from a stranger is claimed,
    // results and errors included.
    if (isStranger(from)) {
        if (m_warnings.admit(account, isScript ? QStringLiteral("script from a stranger")
                                               : QStringLiteral("request from a stranger")))
            qCWarning(lcSite).noquote() << (isScript ? "script" : "request") << "from" << LogThrottle::identifier(from)
                                        << "dropped: not a contact of the site";
        return true;
    }
    if (!isScript)
        return false;
    // Stricter than the check above: it also stops scripts from senders isStranger lets through,
    // such as the service, the site's own account when it is not in its roster, or a contact
    // writing from a bare address without a resource.
    if (!isContact(from)) {
        if (m_warnings.admit(account, QStringLiteral("script from a stranger")))
            qCWarning(lcSite).noquote() << "script from" << LogThrottle::identifier(from)
                                        << "dropped: not a contact of the site";
        return true;
    }
    // Every request gets its (empty) result, as XMPP asks; the reports follow as IQs of their own.
    const QString id = stanza.attribute(QStringLiteral("id"));
    // Answered before the length check, so a contact's overlong script still gets its result.
    // Without an id there is nothing the sender could match a result to.
    if (!id.isEmpty()) {
        QXmppIq result(QXmppIq::Result);
        result.setId(id);
        result.setTo(from);
        client()->sendPacket(result);
    }
    const QString script = query.text();
    // Counts UTF-16 units, not bytes: 65536 still pass, 65537 are dropped.
    if (script.size() > maximumScriptLength) {
        if (m_warnings.admit(account, QStringLiteral("script too long")))
            qCWarning(lcSite).noquote() << "script of" << script.size() << "characters from"
                                        << LogThrottle::identifier(from) << "dropped";
        return true;
    }
    emit scriptReceived(from, script);
    return true;
}

// Needs both a user and a resource part. Without a client or a roster extension nobody is a
// contact, so no script runs.
bool SiteScriptIqHandler::isContact(const QString& jid) {
    if (QXmppUtils::jidToResource(jid).isEmpty() || QXmppUtils::jidToUser(jid).isEmpty())
        return false;
    const auto* roster = client() ? client()->findExtension<QXmppRosterManager>() : nullptr;
    return roster && roster->getRosterBareJids().contains(QXmppUtils::jidToBareJid(jid), Qt::CaseInsensitive);
}

bool SiteScriptIqHandler::isStranger(const QString& jid) {
    // The service (no user part) and the site's own account speak for the site's session.
    if (QXmppUtils::jidToUser(jid).isEmpty() || !client())
        return false;
    const QString bare = QXmppUtils::jidToBareJid(jid);
    // Compares bare addresses, so other resources of the site's own account count as the site too.
    if (bare.compare(client()->configuration().jidBare(), Qt::CaseInsensitive) == 0)
        return false;
    const auto* roster = client()->findExtension<QXmppRosterManager>();
    // A missing roster extension makes the sender a stranger, so doubt ends in silence rather than
    // an answer.
    return !roster || !roster->getRosterBareJids().contains(bare, Qt::CaseInsensitive);
}
