/*
 * Turns one XML element into a trigger's dictionary entries, which the getters read back by key.
 * Texts pass through HTML entity decoding, except the identifier. The favourite mark is not stored
 * here: it is looked up in FavoritesManager by identifier and site account, so the account must be
 * set before the mark is read or changed.
 */
#include "model/Trigger.h"

#include "model/FavoritesManager.h"
#include "platform/HtmlEntityDecoder.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/WireDateReader.h"
#include "platform/XmlDocument.h"

namespace {
// An absent attribute stays nullopt and is not decoded, so callers can tell it from an empty one.
std::optional<QString> decodedAttribute(const xmlNode* element, const char* name) {
    std::optional<QString> value = XmlDocument::attribute(element, name);
    if (value)
        *value = HtmlEntityDecoder::decode(*value);
    return value;
}
} // namespace

std::shared_ptr<Trigger> Trigger::triggerForXmlElement(const xmlNode* element) {
    return std::make_shared<Trigger>(element);
}

Trigger::Trigger(const xmlNode* element)
    : OrderedDictionary(8) {
    // Only a missing name gets the placeholder; an empty one is kept, unlike the description
    // below.
    const auto name = decodedAttribute(element, "n");
    setObjectForKey(name ? *name : QStringLiteral("Unknown Trigger"), QStringLiteral("trigger_name"));
    if (const auto site = decodedAttribute(element, "site"))
        setObjectForKey(*site, QStringLiteral("trigger_site"));
    // The identifier is taken as sent, like those of devices and snapshots: it is the key the
    // routing map, the favourite mark and the fire command use, and it must match the site's.
    if (const auto identifier = XmlDocument::attribute(element, "i"))
        setObjectForKey(*identifier, QStringLiteral("trigger_identifier"));
    if (const auto action = decodedAttribute(element, "a"))
        setObjectForKey(*action, QStringLiteral("trigger_action"));
    if (const auto fired = decodedAttribute(element, "df")) {
        // Built once and shared by every trigger; the pattern has a dot, not a colon, before the
        // seconds.
        static WireDateReader reader(QStringLiteral("yyyy-MM-dd HH:mm.ssz"));
        const QDateTime date = reader.readUtc(*fired);
        if (date.isValid())
            setObjectForKey(date, QStringLiteral("trigger_fired"));
    }
    if (const auto type = decodedAttribute(element, "ty"))
        setObjectForKey(*type, QStringLiteral("trigger_type"));
    const auto description = decodedAttribute(element, "d");
    setObjectForKey(description && !description->isEmpty() ? *description : QStringLiteral("Unknown/No Conditions"),
                    QStringLiteral("trigger_description"));
}

// An empty text that is not null is stored as the name rather than removing it.
void Trigger::setSite(const QString& site) {
    if (site.isNull())
        removeObjectForKey(QStringLiteral("trigger_site"));
    else
        setObjectForKey(site, QStringLiteral("trigger_site"));
}

bool Trigger::favorite() const {
    return FavoritesManager::sharedManager()->isFavorite(identifier(), siteAccount());
}

void Trigger::setFavorite(bool favorite) {
    FavoritesManager::sharedManager()->setFavoriteIdentifier(favorite, identifier(), siteAccount());
    // Posted after the manager has the new mark, so an observer calling favorite() does not read
    // the old one.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::favoritesChanged, this);
}
