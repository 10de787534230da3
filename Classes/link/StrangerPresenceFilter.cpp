/*
 * Takes presences whose sender the callback does not know, and leaves all other stanzas to later
 * handlers.
 */
#include "link/StrangerPresenceFilter.h"

#include <QDomElement>

StrangerPresenceFilter::StrangerPresenceFilter(std::function<bool(const QString& bareJid)> known)
    : m_known(std::move(known)) {}

bool StrangerPresenceFilter::handleStanza(const QDomElement& stanza) {
    if (stanza.tagName() != QLatin1String("presence"))
        return false;
    const QString from = stanza.attribute(QStringLiteral("from"));
    if (from.isEmpty())
        return false; // from the account's own server on its behalf
    // The callback is asked without the resource: a@b/c becomes a@b.
    const QString bareJid = from.section(QLatin1Char('/'), 0, 0);
    return !(m_known && m_known(bareJid));
}
