#include "link/IncomingIqExtension.h"

#include <QDomElement>
#include <QTextStream>

namespace {
const QString rosterNamespace = QStringLiteral("jabber:iq:roster");

bool isFullJid(const QString& jid) {
    const qsizetype slash = jid.indexOf(QLatin1Char('/'));
    return slash > 0 && slash < jid.size() - 1;
}
} // namespace

IncomingIqExtension::IncomingIqExtension(Hooks hooks)
    : m_hooks(std::move(hooks)) {}

bool IncomingIqExtension::isSiteIq(const QString& from, const QString& ownJid, const QString& payloadNamespace) {
    if (!isFullJid(from) || from == ownJid)
        return false;
    return payloadNamespace != rosterNamespace;
}

bool IncomingIqExtension::handleStanza(const QDomElement& stanza) {
    if (stanza.tagName() != QLatin1String("iq"))
        return false;
    const QString from = stanza.attribute(QStringLiteral("from"));
    if (!m_hooks.standInId.isEmpty() && from.isEmpty() && stanza.attribute(QStringLiteral("id")) == m_hooks.standInId)
        return true; // QXmpp has counted it; there is nothing more to it
    const QDomElement payload = stanza.lastChildElement();
    if (!isSiteIq(from, m_hooks.ownJid ? m_hooks.ownJid() : QString(),
                  payload.isNull() ? QString() : payload.namespaceURI()))
        return false;
    // A site's IQ is claimed here so QXmpp neither hands it on nor answers it with an error.
    QString text;
    QTextStream stream(&text);
    stanza.save(stream, 0);
    stream.flush();
    if (m_hooks.deliver)
        m_hooks.deliver(text.toUtf8(), from);
    return true;
}
