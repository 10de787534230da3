/*
 * Reads a scene from its XML element into dictionary entries, with its devices in a separate list.
 * The constructor fills that list first, because the description falls back on its size. The
 * favorite state is not kept here: it is read from and written to FavoritesManager under the
 * identifier and site account, so setSiteAccount() has to come before either call.
 */
#include "model/Snapshot.h"

#include "model/FavoritesManager.h"
#include "platform/HtmlEntityDecoder.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"

std::shared_ptr<Snapshot> Snapshot::snapshotForXmlElement(const xmlNode* element) {
    return std::make_shared<Snapshot>(element);
}

Snapshot::Snapshot(const xmlNode* element)
    : OrderedDictionary(6) {
    for (const xmlNodePtr child : XmlDocument::childElements(element, "d")) {
        DeviceEntry entry;
        if (const auto name = XmlDocument::attribute(child, "n"))
            entry.insert(QStringLiteral("name"), HtmlEntityDecoder::decode(*name));
        if (const auto identifier = XmlDocument::attribute(child, "i"))
            entry.insert(QStringLiteral("identifier"), *identifier);
        if (const auto description = XmlDocument::attribute(child, "d"))
            entry.insert(QStringLiteral("description"), HtmlEntityDecoder::decode(*description));
        // Appended even when all three attributes are missing, so the list size equals the number
        // of "d" children.
        m_devices.append(entry);
    }

    // The snapshot's own texts are kept as the parser delivers them (not entity-decoded).
    const auto name = XmlDocument::attribute(element, "n");
    setObjectForKey(name ? *name : QStringLiteral("Unknown Snapshot"), QStringLiteral("snapshot_name"));
    if (const auto site = XmlDocument::attribute(element, "site"))
        setObjectForKey(*site, QStringLiteral("snapshot_site"));
    if (const auto identifier = XmlDocument::attribute(element, "i"))
        setObjectForKey(*identifier, QStringLiteral("snapshot_identifier"));
    if (const auto category = XmlDocument::attribute(element, "c"))
        setObjectForKey(*category, QStringLiteral("snapshot_category"));

    // An absent and an empty description are treated alike: three devices then give "3 devices",
    // none gives "0 devices". The text is settled here, and setDevices() does not recount it.
    const auto description = XmlDocument::attribute(element, "d");
    QString text;
    if (description && !description->isEmpty())
        text = *description;
    else if (m_devices.size() == 1)
        text = QStringLiteral("1 device");
    else
        text = QStringLiteral("%1 devices").arg(m_devices.size());
    setObjectForKey(text, QStringLiteral("snapshot_description"));
}

void Snapshot::setSite(const QString& site) {
    if (site.isNull())
        removeObjectForKey(QStringLiteral("snapshot_site"));
    else
        setObjectForKey(site, QStringLiteral("snapshot_site"));
}

bool Snapshot::favorite() const {
    return FavoritesManager::sharedManager()->isFavorite(identifier(), siteAccount());
}

void Snapshot::setFavorite(bool favorite) {
    FavoritesManager::sharedManager()->setFavoriteIdentifier(favorite, identifier(), siteAccount());
    // Posted after the manager was told, so that an observer asking favorite() does not get there
    // before the change.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::favoritesChanged, this);
}
