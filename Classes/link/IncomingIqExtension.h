#pragma once

#include <functional>

#include <QString>

#include <qxmpp/QXmppClientExtension.h>

// Claims the IQs that sites send to this phone: those from another entity's full address that
// are not roster pushes, whatever their type. A result or error answering one of the link's
// requests is a site's IQ too: a site may answer inside it, and an empty one ends the activity
// the request started. Everything else (bind, session and roster results from the service, the
// client's own pings) stays with QXmpp. The stand-ins for stanzas the read gate took out end here.
class IncomingIqExtension : public QXmppClientExtension {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString()> ownJid;
        // The whole IQ as XML text, and its sender.
        std::function<void(const QByteArray& iq, const QString& from)> deliver;
        // The id of the IQ (with no sender) that stands in for one the read gate took out of the
        // stream: taken here, so nothing else in QXmpp sees it.
        QString standInId;
    };

    explicit IncomingIqExtension(Hooks hooks);

    bool handleStanza(const QDomElement& stanza) override;

    // The rule on its own, for tests.
    static bool isSiteIq(const QString& from, const QString& ownJid, const QString& payloadNamespace);

private:
    Hooks m_hooks;
};
