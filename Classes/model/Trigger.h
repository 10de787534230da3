#pragma once

#include <memory>

#include <QDateTime>
#include <QList>
#include <QString>

#include <libxml/tree.h>

#include "model/OrderedDictionary.h"

// A trigger of a site: a rule that fires an action under conditions.
class Trigger : public OrderedDictionary {
public:
    static std::shared_ptr<Trigger> triggerForXmlElement(const xmlNode* element);
    explicit Trigger(const xmlNode* element);

    QString name() const { return stringForKey(QStringLiteral("trigger_name")); }
    // Null when the element had no "i".
    QString identifier() const { return stringForKey(QStringLiteral("trigger_identifier")); }
    bool hasIdentifier() const { return containsKey(QStringLiteral("trigger_identifier")); }
    QString action() const { return stringForKey(QStringLiteral("trigger_action")); }
    QString type() const { return stringForKey(QStringLiteral("trigger_type")); }
    bool hasType() const { return containsKey(QStringLiteral("trigger_type")); }
    // When the trigger last fired; invalid when unknown.
    QDateTime fired() const { return objectForKey(QStringLiteral("trigger_fired")).toDateTime(); }
    QString conditions() const { return stringForKey(QStringLiteral("trigger_description")); }
    QString site() const { return stringForKey(QStringLiteral("trigger_site")); }
    bool hasSite() const { return containsKey(QStringLiteral("trigger_site")); }
    // A null text removes the site name.
    void setSite(const QString& site);
    // The account (bare address) of the site that reported it (see Device::siteAccount).
    QString siteAccount() const { return m_siteAccount; }
    void setSiteAccount(const QString& account) { m_siteAccount = account; }

    bool favorite() const;
    void setFavorite(bool favorite);

private:
    QString m_siteAccount;
};

using TriggerList = QList<std::shared_ptr<Trigger>>;
