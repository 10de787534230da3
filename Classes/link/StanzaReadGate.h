#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>

#include "link/StanzaBoundaryScanner.h"

class QIODevice;

// Holds back a device's readyRead until the buffered bytes end between two top-level stanzas.
// QXmpp 1.4 turns everything it has not handled yet into text and parses all of it as a
// document on every read, so a stanza that arrives in n reads costs n parses of a growing
// buffer; behind this gate its reader runs once per batch of whole stanzas. A boundary also
// ends on a whole UTF-8 character, which QXmpp needs as it decodes every read on its own.
// Stanzas the link wants for itself (a site's report) can be taken out at the gate, so that
// they skip QXmpp's reader altogether. The gate fails closed: QXmpp's reader never sees a byte
// the scanner has not followed. Bytes it cannot follow (not well-formed, beyond one of libxml2's
// own limits, an element outside any stream) are refused like a stanza too large or too deep.
class StanzaReadGate : public QObject {
    Q_OBJECT
public:
    // `forward` is what the device's readyRead used to run (a reader that calls readAll()).
    StanzaReadGate(QIODevice* device, std::function<void()> forward, QObject* parent = nullptr);

    // Stanzas the gate hands on itself: `claims` sees each whole stanza's head, `deliver` gets
    // the bytes of those it claims. Only a stanza at the front of the device's buffer is
    // claimed, so everything still reaches its reader in the stream's order.
    using Claim = std::function<bool(const StanzaBoundaryScanner::Stanza&)>;
    using Deliver = std::function<void(const QByteArray& bytes, const StanzaBoundaryScanner::Stanza&)>;
    void setClaim(Claim claims, Deliver deliver);

    // For a reader that counts the stanzas it reads (stream management acknowledges them by
    // number): each claimed stanza leaves `standIn` (a small whole stanza) in its place, and the
    // reader reads it in the same readyRead, before any byte that came after the claimed one.
    // What follows that does not yet end between stanzas is set aside meanwhile and put back in
    // front of the device's buffer, so the reader still only ever reads whole stanzas.
    void setStandIn(const QByteArray& standIn) { m_standIn = standIn; }

    // The largest stanza the gate holds back for. One that grows past it, nests deeper than the
    // scanner follows, or cannot be read at all is refused: the gate reports stanzaRefused once,
    // drops what the device holds and from then on everything that arrives, and its reader is not run again (the
    // connection is to be closed). This bounds the memory and the time one stanza can take,
    // whatever limit the service applies.
    static constexpr qint64 defaultMaximumStanzaSize = 10 << 20;
    void setMaximumStanzaSize(qint64 bytes) { m_maximumStanzaSize = bytes; }
    bool refused() const { return m_refused; }

    // A socket that connects again (a lost session resumed on the same client) starts a new
    // stream: nothing the scanner followed of the old one counts against it. Connected to the
    // socket's connected() by the constructor.
    void restart();

signals:
    // `what` says what was refused ("a stanza of more than 10 MiB", "bytes that are not a
    // readable XMPP stream", ...).
    void stanzaRefused(const QString& what);

private:
    void onReadyRead();
    bool endsBetweenStanzas(qint64 available);
    qint64 takeClaimedStanzas(qint64 available, const std::vector<StanzaBoundaryScanner::Stanza>& completed,
                              int* claimed);
    void forwardStandInsAlone(int claimed, qint64 following);
    void unread(const QByteArray& bytes);
    void refuse(const QString& what);

    QIODevice* m_device;
    std::function<void()> m_forward;
    Claim m_claims;
    Deliver m_deliver;
    QByteArray m_standIn;
    StanzaBoundaryScanner m_scanner;
    QByteArray m_unread;      // copy of the device's unread bytes, reused from read to read
    qint64 m_scanned = 0;     // how many of the device's unread bytes the scanner has read
    qint64 m_scannerBase = 0; // the scanner's count of bytes read at the first unread byte
    qint64 m_maximumStanzaSize = defaultMaximumStanzaSize;
    bool m_refused = false;
    QString m_refusal; // set while reading when the bytes are to be refused, and why
};
