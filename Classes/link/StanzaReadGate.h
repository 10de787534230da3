#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>

#include "link/StanzaBoundaryScanner.h"
#include "link/StanzaSkipper.h"

class QIODevice;

// Holds back a device's readyRead until the buffered bytes end between two top-level stanzas.
// QXmpp 1.4 turns everything it has not handled yet into text and parses all of it as a
// document on every read, so a stanza that arrives in n reads costs n parses of a growing
// buffer; behind this gate its reader runs once per batch of whole stanzas. A boundary also
// ends on a whole UTF-8 character, which QXmpp needs as it decodes every read on its own.
// Stanzas the link wants for itself (a site's report) can be taken out at the gate, so that
// they skip QXmpp's reader altogether.
//
// The gate fails closed: QXmpp's reader never sees a byte the scanner has not followed. A stanza
// the service delivered whole but the phone will not read (larger than the gate holds, nested
// deeper than the scanner follows, a name libxml2 or QXmpp's reader refuses) is passed over as
// it arrives and leaves a stand-in for the reader, so that it counts as handled: anyone on the
// service can send one, and neither the session nor QXmpp's reader may stop on it. Only bytes
// that are no XMPP stream at all (broken XML between stanzas, an element outside a stream
// header) are refused, and the session with them.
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
    // number): each claimed or skipped stanza leaves `standIn` (a small whole stanza) in its
    // place, and the reader reads it in the same readyRead, before any byte that came after the
    // one taken out. What follows that does not yet end between stanzas is set aside meanwhile
    // and put back in front of the device's buffer, so the reader still only ever reads whole
    // stanzas.
    void setStandIn(const QByteArray& standIn) { m_standIn = standIn; }

    // The largest stanza the gate holds back for. One that grows past it is passed over from
    // then on as it arrives, without being held (stanzaSkipped). This bounds the memory and the
    // time one stanza can take, whatever limit the service applies.
    static constexpr qint64 defaultMaximumStanzaSize = 10 << 20;
    void setMaximumStanzaSize(qint64 bytes) { m_maximumStanzaSize = bytes; }
    bool refused() const { return m_refused; }

    // A socket that connects again (a lost session resumed on the same client) starts a new
    // stream: nothing the scanner followed of the old one counts against it. Connected to the
    // socket's connected() by the constructor.
    void restart();

signals:
    // Bytes that are no readable XMPP stream: the gate reports this once, drops what the device
    // holds and from then on everything that arrives, and its reader is not run again (the
    // connection is to be closed). `what` says what was refused.
    void stanzaRefused(const QString& what);

    // A stanza was passed over: `what` says why ("a stanza of more than 10 MiB", "a name the
    // phone's XML reader refuses", ...), `from` is its sender as far as it was read (empty when
    // its start tag could not be read).
    void stanzaSkipped(const QString& what, const QByteArray& from);

private:
    using Stanzas = std::vector<StanzaBoundaryScanner::Stanza>;
    void onReadyRead();
    bool scan(qint64 available, Stanzas* completed, qint64* skipAt);
    qint64 takeOut(const Stanzas& completed, qint64 available, QByteArray* toReader, bool* readerWaits);
    bool passOverFrom(qint64 start, qint64 available, const QString& why, const QByteArray& from, Stanzas* completed,
                      qint64* skipAt);
    bool passOverSkipped(QByteArray* toReader);
    void startSkipping(qint64 at, QByteArray* toReader, bool* readerWaits);
    void forward(const QByteArray& toReader, bool between);
    void unread(const QByteArray& bytes);
    void refuse(const QString& what);

    QIODevice* m_device;
    std::function<void()> m_forward;
    Claim m_claims;
    Deliver m_deliver;
    QByteArray m_standIn;
    StanzaBoundaryScanner m_scanner;
    StanzaSkipper m_skipper;
    bool m_skipping = false; // the device's bytes belong to a stanza being passed over
    qint64 m_skipStart = 0;  // where it started, in the scanner's count of bytes
    QString m_skipReason;    // why, and from whom (for stanzaSkipped)
    QByteArray m_skipFrom;
    QByteArray m_unread;      // copy of the device's unread bytes, reused from read to read
    qint64 m_scanned = 0;     // how many of the device's unread bytes the scanner has read
    qint64 m_scannerBase = 0; // the scanner's count of bytes read at the first unread byte
    qint64 m_maximumStanzaSize = defaultMaximumStanzaSize;
    bool m_refused = false;
    QString m_refusal; // set while reading when the bytes are to be refused, and why
};
