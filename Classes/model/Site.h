#pragma once

#include <memory>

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

    // "1 device: Porch" or "%d devices".
    QString deviceCountDescription() const;
    // The description of the site's first controller, or "Network Status: Unknown".
    QString networkDescription() const;
    QImage siteImage() const;
};

using SiteList = QList<std::shared_ptr<Site>>;
