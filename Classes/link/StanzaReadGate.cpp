#include "link/StanzaReadGate.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QPointer>

namespace {
// The copy of unread bytes keeps its memory between reads up to this size.
constexpr qsizetype keptCapacity = 1 << 20;

QString notAStream() {
    return QStringLiteral("bytes that are not a readable XMPP stream");
}

QString tooLarge(qint64 limit, qint64 size) {
    const QString limitText =
        limit % (1 << 20) == 0 ? QStringLiteral("%1 MiB").arg(limit >> 20) : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("a stanza of more than %1 (%2 bytes read)").arg(limitText).arg(size);
}
} // namespace

StanzaReadGate::StanzaReadGate(QIODevice* device, std::function<void()> forward, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_forward(std::move(forward)) {
    connect(device, &QIODevice::readyRead, this, &StanzaReadGate::onReadyRead);
    if (auto* socket = qobject_cast<QAbstractSocket*>(device))
        connect(socket, &QAbstractSocket::connected, this, &StanzaReadGate::restart);
}

void StanzaReadGate::restart() {
    m_scanner.reset();
    m_skipper.reset();
    m_skipping = false;
    m_scanned = 0;
    m_scannerBase = 0;
    m_unread = QByteArray();
    m_refusal.clear();
}

void StanzaReadGate::setClaim(Claim claims, Deliver deliver) {
    m_claims = std::move(claims);
    m_deliver = std::move(deliver);
}

bool StanzaReadGate::scan(qint64 available, Stanzas* completed, qint64* skipAt) {
    *skipAt = -1;
    if (available < m_scanned) {
        // Someone else read from the device: start over with what is there now.
        m_scanned = 0;
        m_scannerBase = 0;
        m_scanner.reset();
    }
    // The device only lets its buffer be copied from the front; the scanner reads the new part.
    m_unread.resize(available);
    if (m_device->peek(m_unread.data(), available) != available) {
        m_refusal = QStringLiteral("bytes that cannot be looked at before they are read");
        return false;
    }
    bool between = m_scanner.read(m_unread.constData() + m_scanned, available - m_scanned);
    m_scanned = available;
    for (;;) {
        for (StanzaBoundaryScanner::Stanza& stanza : m_scanner.takeCompleted()) {
            stanza.begin -= m_scannerBase; // from here on, where it is in the device
            stanza.end -= m_scannerBase;
            completed->push_back(std::move(stanza));
        }
        // Where the stanza that is still being read (or could not be) starts.
        const qint64 stanzaStart = qBound<qint64>(0, m_scanner.lastBoundary() - m_scannerBase, available);
        if (!m_scanner.unreadable()) {
            const qint64 arriving = m_scanner.bytesRead() - m_scanner.lastBoundary();
            if (!between && arriving > m_maximumStanzaSize &&
                passOverFrom(stanzaStart, available, tooLarge(m_maximumStanzaSize, arriving), m_scanner.current().from,
                             completed, skipAt)) {
                // Whole after all (libxml2 had held its last bytes back).
                const qint64 end = completed->back().end;
                m_scanner.continueStream(end + m_scannerBase);
                between = m_scanner.read(m_unread.constData() + end, available - end);
                continue;
            }
            return between;
        }
        QString reason;
        if (m_scanner.tooDeep())
            reason =
                QStringLiteral("a stanza nested more than %1 elements deep").arg(StanzaBoundaryScanner::maximumDepth);
        else if (m_scanner.refusedName())
            reason = QStringLiteral("a name the phone's XML reader refuses");
        const bool inStream = m_scanner.inStream();
        const QByteArray from = m_scanner.current().from;
        if (reason.isEmpty()) {
            // A new stream (the restart after TLS or authentication, which may repeat the XML
            // declaration) starts where the old one was last between stanzas.
            m_scanner.reset();
            m_scannerBase = -stanzaStart;
            between = m_scanner.read(m_unread.constData() + stanzaStart, available - stanzaStart);
            if (!m_scanner.unreadable() || m_scanner.inStream())
                continue;
            // Not a new stream either: a stanza libxml2 stopped on (a name longer than it reads,
            // nesting past its own limit, markup it refuses).
            reason = QStringLiteral("a stanza the phone's XML reader cannot follow");
        }
        if (!inStream) {
            m_refusal = notAStream();
            return false;
        }
        if (!passOverFrom(stanzaStart, available, reason, from, completed, skipAt))
            return false;
        // It was whole in what came: the scanner reads on behind it, in the same stream.
        const qint64 end = completed->back().end;
        m_scanner.continueStream(end + m_scannerBase);
        if (m_scanner.unreadable()) {
            m_refusal = notAStream();
            return false;
        }
        between = m_scanner.read(m_unread.constData() + end, available - end);
    }
}

bool StanzaReadGate::passOverFrom(qint64 start, qint64 available, const QString& why, const QByteArray& from,
                                  Stanzas* completed, qint64* skipAt) {
    // The stanza is followed from its start through what has come; every byte is looked at once,
    // however many stanzas a read holds.
    m_skipper.reset();
    const qsizetype length = m_skipper.read(m_unread.constData() + start, available - start);
    if (m_skipper.unreadable()) {
        m_refusal = notAStream();
        return false;
    }
    if (length < 0) {
        // It goes on past what has come: from here on it is dropped as it arrives.
        *skipAt = start;
        m_skipReason = why;
        m_skipFrom = from;
        return false;
    }
    StanzaBoundaryScanner::Stanza skipped;
    skipped.begin = start;
    skipped.end = start + length;
    skipped.from = from;
    skipped.passedOver = why;
    completed->push_back(std::move(skipped));
    return true;
}

qint64 StanzaReadGate::takeOut(const Stanzas& completed, qint64 available, QByteArray* toReader, bool* readerWaits) {
    QPointer<StanzaReadGate> alive(this);
    qint64 taken = 0;
    for (const auto& stanza : completed) {
        if (stanza.begin < taken || stanza.end > available)
            break; // cannot happen: the scanner's stanzas follow one another within what it read
        const qint64 size = stanza.end - stanza.begin;
        const QString passedOver = !stanza.passedOver.isEmpty() ? stanza.passedOver
                                   : size > m_maximumStanzaSize ? tooLarge(m_maximumStanzaSize, size)
                                                                : QString();
        const bool oversized = !passedOver.isEmpty();
        // A claimed stanza behind one left to the reader waits for it: the order stays the
        // stream's. (Stand-ins are nothing the link waits for.)
        const bool claimed =
            !oversized && !*readerWaits && stanza.begin == taken && m_claims && m_deliver && m_claims(stanza);
        if (!oversized && !claimed) {
            *readerWaits = true;
            continue;
        }
        *toReader += m_device->read(stanza.begin - taken);
        const QByteArray bytes = m_device->read(size);
        if (bytes.size() != size) {
            m_refusal = QStringLiteral("bytes the device did not give as it showed them");
            break;
        }
        taken = stanza.end;
        *toReader += m_standIn;
        if (oversized)
            emit stanzaSkipped(passedOver, stanza.from);
        else
            m_deliver(bytes, stanza);
        if (!alive)
            return 0; // the connection was dropped while the stanza was handled
    }
    m_scannerBase += taken;
    m_scanned -= taken;
    return taken;
}

void StanzaReadGate::startSkipping(qint64 at, QByteArray* toReader, bool* readerWaits) {
    // What came before the stanza is the reader's; the rest, the stanza's start, the skipper has
    // followed already: it is dropped, and so is what of the stanza arrives later.
    *toReader += m_device->read(at);
    *readerWaits = *readerWaits || at > 0;
    m_device->skip(m_device->bytesAvailable());
    m_skipping = true;
    m_scanned = 0;
}

bool StanzaReadGate::passOverSkipped(QByteArray* toReader) {
    const qint64 available = m_device->bytesAvailable();
    m_unread.resize(available);
    if (m_device->peek(m_unread.data(), available) != available) {
        m_refusal = QStringLiteral("bytes that cannot be looked at before they are read");
        return false;
    }
    const qsizetype end = m_skipper.read(m_unread.constData(), available);
    if (m_skipper.unreadable()) {
        m_refusal = notAStream();
        return false;
    }
    if (end < 0) {
        m_device->skip(available);
        return false; // it goes on past what has come
    }
    m_device->skip(end);
    m_skipping = false;
    // The scanner counts from the device's first byte again, inside the stream it read last.
    m_scanner.continueStream(0);
    m_scannerBase = 0;
    m_scanned = 0;
    if (m_scanner.unreadable()) {
        m_refusal = notAStream();
        return false;
    }
    *toReader += m_standIn;
    emit stanzaSkipped(m_skipReason, m_skipFrom);
    return true;
}

void StanzaReadGate::unread(const QByteArray& bytes) {
    // A device takes bytes back one at a time, each in front of what it holds.
    for (qsizetype i = bytes.size(); i-- > 0;)
        m_device->ungetChar(bytes.at(i));
}

void StanzaReadGate::forward(const QByteArray& toReader, bool between) {
    QPointer<StanzaReadGate> alive(this);
    const qint64 available = m_device->bytesAvailable();
    if (toReader.isEmpty()) {
        if (available == 0 || !between) {
            if (m_unread.capacity() > keptCapacity)
                m_unread = QByteArray();
            return; // the rest of the stanza comes with a later read
        }
        m_forward();
    } else if (between || available == 0) {
        unread(toReader); // read in front of the rest
        m_forward();
    } else {
        // What does not end between stanzas yet waits aside while the reader reads the rest.
        const qint64 front = qBound<qint64>(0, m_scanner.lastBoundary() - m_scannerBase, available);
        const QByteArray whole = m_device->read(front);
        const QByteArray arriving = m_device->readAll();
        unread(toReader + whole);
        m_forward();
        if (!alive)
            return;
        unread(arriving);
    }
    if (!alive)
        return;
    m_scanned = m_skipping ? 0 : m_device->bytesAvailable();
    m_scannerBase = m_scanner.bytesRead() - m_scanned;
    if (m_unread.capacity() > keptCapacity)
        m_unread = QByteArray();
}

void StanzaReadGate::refuse(const QString& what) {
    m_refused = true;
    m_skipping = false;
    m_unread = QByteArray();
    m_scanner.reset();
    m_device->readAll();
    emit stanzaRefused(what);
}

void StanzaReadGate::onReadyRead() {
    if (m_refused) {
        m_device->readAll(); // the connection is closing: nothing more is read
        return;
    }
    QPointer<StanzaReadGate> alive(this);
    QByteArray toReader;      // what the reader reads first, in stream order: bytes and stand-ins
    bool readerWaits = false; // toReader holds bytes of the stream, not only stand-ins
    bool between = true;
    for (;;) {
        if (m_skipping && !passOverSkipped(&toReader)) {
            if (!alive)
                return;
            if (!m_refusal.isEmpty()) {
                refuse(m_refusal);
                return;
            }
            break; // everything that came belongs to the stanza being passed over
        }
        if (!alive)
            return;
        between = true;
        const qint64 available = m_device->bytesAvailable();
        if (available == 0)
            break;
        Stanzas completed;
        qint64 skipAt = -1;
        between = scan(available, &completed, &skipAt);
        if (m_refusal.isEmpty()) {
            const qint64 taken = takeOut(completed, skipAt < 0 ? available : skipAt, &toReader, &readerWaits);
            if (!alive)
                return;
            skipAt -= skipAt < 0 ? 0 : taken;
        }
        if (!m_refusal.isEmpty()) {
            refuse(m_refusal);
            return;
        }
        if (skipAt < 0)
            break;
        startSkipping(skipAt, &toReader, &readerWaits);
    }
    forward(toReader, between);
}
