#pragma once

#include <functional>

#include <qxmpp/QXmppClientExtension.h>

class QXmppStream;

// Brings a lost session back where the service holds it for a while (stream management's
// resumption), which QXmpp 1.4 cannot do by itself: it asks without the namespace and without the
// session's id, and after a refusal goes on without binding a session. This extension sees each
// top-level element before QXmpp does:
//  - `<enabled resume='true' id='…'/>`: the session can be resumed under that id (QXmpp goes on
//    as before);
//  - on a later connection of the same client, the features after authentication: while a
//    resumable session is held, it asks for it back, with QXmpp's own count of the stanzas read,
//    in the place of QXmpp's binding;
//  - `<resumed/>`: left to QXmpp, which sends again what the service had not acknowledged, goes on
//    counting, keeps the roster and presences it had, and reports the session connected;
//  - `<failed/>` after the request: the session is gone; `refused` runs (sign in afresh).
class StreamResumption : public QXmppClientExtension {
    Q_OBJECT
public:
    explicit StreamResumption(std::function<void()> refused);

    bool handleStanza(const QDomElement& element) override;

    // Whether a session is held that the next connection can ask for.
    bool canResume() const { return m_resumable && !m_id.isEmpty(); }
    // Whether the connection now open brought a held session back.
    bool resumed() const { return m_resumed; }
    // Asks for nothing more: the session is not to come back (it was refused, or ended on purpose).
    void forget();

    // QXmpp's count of the stanzas it read (its answer to the service's <r/>), which it keeps to itself.
    static unsigned int stanzasRead(QXmppStream* stream);

private:
    std::function<void()> m_refused;
    QString m_id;
    bool m_resumable = false;
    bool m_resuming = false;
    bool m_resumed = false;
};
