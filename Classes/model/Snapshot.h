#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <libxml/tree.h>

#include "model/OrderedDictionary.h"

// A stored scene of a site: a named set of device settings the site applies at once.
class Snapshot : public OrderedDictionary {
public:
    // One device of the scene: "name", "identifier" and "description" (the state the snapshot
    // gives it), each absent when the site left it out.
    using DeviceEntry = QVariantMap;

    static std::shared_ptr<Snapshot> snapshotForXmlElement(const xmlNode* element);
    explicit Snapshot(const xmlNode* element);

    QString name() const { return stringForKey(QStringLiteral("snapshot_name")); }
    // Null when the element had no "i".
    QString identifier() const { return stringForKey(QStringLiteral("snapshot_identifier")); }
    bool hasIdentifier() const { return containsKey(QStringLiteral("snapshot_identifier")); }
    QString category() const { return stringForKey(QStringLiteral("snapshot_category")); }
    bool hasCategory() const { return containsKey(QStringLiteral("snapshot_category")); }
    QString description() const { return stringForKey(QStringLiteral("snapshot_description")); }
    QString site() const { return stringForKey(QStringLiteral("snapshot_site")); }
    bool hasSite() const { return containsKey(QStringLiteral("snapshot_site")); }
    // A null text removes the site name.
    void setSite(const QString& site);
    // The account (bare address) of the site that reported it (see Device::siteAccount).
    QString siteAccount() const { return m_siteAccount; }
    void setSiteAccount(const QString& account) { m_siteAccount = account; }

    const QList<DeviceEntry>& devices() const { return m_devices; }
    void setDevices(const QList<DeviceEntry>& devices) { m_devices = devices; }

    bool favorite() const;
    void setFavorite(bool favorite);

private:
    QString m_siteAccount;
    QList<DeviceEntry> m_devices;
};

using SnapshotList = QList<std::shared_ptr<Snapshot>>;
