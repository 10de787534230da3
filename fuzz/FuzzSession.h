#pragma once

// What the report and stream fuzz targets share: the phone and its one site, the service's stream
// header, the process set-up, and a fresh link for each input.
#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "link/OfflineXmppClient.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"

namespace FuzzSession {
inline const QString site = QStringLiteral("home@velmo.online/site");
inline const QString ownJid = QStringLiteral("phone@velmo.online/fuzz");
inline const QByteArray streamHeader = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                       "xmlns:stream='http://etherx.jabber.org/streams' id='s1' "
                                       "from='velmo.online' version='1.0'>";

// Once per process: the application object and settings of its own, with mobile clients shown so
// that reported phones reach the store too.
inline void initialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    SettingsStore::standard()->setBoolForKey(true, QStringLiteral("show_mobile_clients"));
}

// Once per input: an empty home model and a manager whose roster holds the site.
inline XMPPManager* freshManager() {
    ApplicationModel::resetSharedForTesting();
    XMPPManager::resetSharedForTesting();
    XMPPManager* manager = XMPPManager::sharedManager();
    XmppClient::RosterContact contact{QStringLiteral("home@velmo.online"), {site}};
    manager->installClient(std::make_unique<OfflineXmppClient>(ownJid, QList{contact}));
    return manager;
}

// Whether bytes handed to an XMPP reader end between two stanzas (on the end of a tag or on
// whitespace), never inside a stanza, a tag or a character.
inline bool endsBetweenStanzas(const QByteArray& read) {
    return read.isEmpty() || read.back() == '>' || QByteArrayLiteral(" \t\r\n").contains(read.back());
}

// A whole IQ as the client adapter hands it to the link: parsed, its last child to the manager.
inline void deliver(const QByteArray& iq, const QString& from) {
    const XmlDocument document = XmlDocument::parse(iq);
    if (document.isNull())
        return;
    XMPPManager::sharedManager()->xmppClientReceivedIq(XmlDocument::lastChildElement(document.root()), from);
}
} // namespace FuzzSession
