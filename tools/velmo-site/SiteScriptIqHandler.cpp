#include "SiteScriptIqHandler.h"

#include <QDomElement>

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
    const QString script = query.text();
    if (script.size() > maximumScriptLength) {
        qCWarning(lcSite) << "script of" << script.size() << "characters from"
                          << stanza.attribute(QStringLiteral("from")) << "dropped";
        return true;
    }
    emit scriptReceived(stanza.attribute(QStringLiteral("from")), script);
    return true;
}
