#include "SiteScriptIqHandler.h"

#include <QDomElement>

#include <QXmppClient.h>
#include <QXmppIq.h>

#include "SiteLog.h"

bool SiteScriptIqHandler::handleStanza(const QDomElement& stanza) {
    if (stanza.tagName() != QLatin1String("iq"))
        return false;
    const QString type = stanza.attribute(QStringLiteral("type"));
    if (type != QLatin1String("get") && type != QLatin1String("set"))
        return false;
    const QDomElement query = stanza.firstChildElement(QStringLiteral("query"));
    if (query.isNull() || query.namespaceURI() != QLatin1String("velmo:script"))
        return false;
    // Every request gets its (empty) result, as XMPP asks; the reports follow as IQs of their own.
    const QString id = stanza.attribute(QStringLiteral("id"));
    if (!id.isEmpty()) {
        QXmppIq result(QXmppIq::Result);
        result.setId(id);
        result.setTo(stanza.attribute(QStringLiteral("from")));
        client()->sendPacket(result);
    }
    const QString script = query.text();
    if (script.size() > maximumScriptLength) {
        qCWarning(lcSite) << "script of" << script.size() << "characters from"
                          << stanza.attribute(QStringLiteral("from")) << "dropped";
        return true;
    }
    emit scriptReceived(stanza.attribute(QStringLiteral("from")), script);
    return true;
}
