#pragma once

#include <memory>
#include <utility>

#include <QImage>
#include <QList>
#include <QString>

#include "model/OrderedDictionary.h"

// A home server that has registered with its environment.
class Site : public OrderedDictionary {
public:
    Site() = default;

    // Null when the site reported no name.
    QString name() const { return stringForKey(QStringLiteral("site_name")); }
    bool hasName() const { return containsKey(QStringLiteral("site_name")); }
    // A null text leaves the site without a name.
    void setName(const QString& name);
    // The full address the site registered from.
    QString jid() const { return stringForKey(QStringLiteral("site_jid")); }
    void setJid(const QString& jid) { setObjectForKey(jid, QStringLiteral("site_jid")); }
    // The account (bare address) the site registered from: a site is known by its account and
    // name, so two homes of different accounts may share a name.
    QString account() const { return stringForKey(QStringLiteral("site_account")); }
    void setAccount(const QString& account) { setObjectForKey(account, QStringLiteral("site_account")); }
    // Whether this is the first time the site's resource registered again under another name (a
    // resource holds one site; the later registrations are logged once).
    bool firstLaterRegistration() { return !std::exchange(m_laterRegistrationSeen, true); }

    // "1 device: Porch" or "%d devices".
    QString deviceCountDescription() const;
    // The description of the site's first controller, or "Network Status: Unknown".
    QString networkDescription() const;
    QImage siteImage() const;

private:
    bool m_laterRegistrationSeen = false;
};

using SiteList = QList<std::shared_ptr<Site>>;
