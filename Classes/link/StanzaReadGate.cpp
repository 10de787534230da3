#include "link/StanzaReadGate.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QLoggingCategory>
#include <QPointer>

#include "link/LinkLog.h"

namespace {
// The copy of unread bytes keeps its memory between reads up to this size.
constexpr qsizetype keptCapacity = 1 << 20;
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
    m_scanned = 0;
    m_scannerBase = 0;
    m_unread = QByteArray();
    m_refusal.clear();
}

void StanzaReadGate::setClaim(Claim claims, Deliver deliver) {
    m_claims = std::move(claims);
    m_deliver = std::move(deliver);
}

bool StanzaReadGate::endsBetweenStanzas(qint64 available) {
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
    if (m_scanner.unreadable() && !m_scanner.tooDeep()) {
        // A new stream (the restart after TLS or authentication, which may repeat the XML
        // declaration) starts where the old one was last between stanzas. Anything else that
        // starts there is no stream: a stanza outside a header is unreadable to the new scanner.
        const qint64 newStream = qBound<qint64>(0, m_scanner.lastBoundary() - m_scannerBase, available);
        m_scanner.reset();
        m_scannerBase = -newStream;
        between = m_scanner.read(m_unread.constData() + newStream, available - newStream);
    }
    if (m_scanner.tooDeep())
        m_refusal =
            QStringLiteral("a stanza nested more than %1 elements deep").arg(StanzaBoundaryScanner::maximumDepth);
    else if (m_scanner.unreadable())
        m_refusal = QStringLiteral("bytes that are not a readable XMPP stream");
    return between && m_refusal.isEmpty();
}

qint64 StanzaReadGate::takeClaimedStanzas(qint64 available, const std::vector<StanzaBoundaryScanner::Stanza>& completed,
                                          int* claimed) {
    if (!m_claims || !m_deliver)
        return available;
    QPointer<StanzaReadGate> alive(this);
    for (const auto& stanza : completed) {
        const qint64 begin = stanza.begin - m_scannerBase;
        const qint64 end = stanza.end - m_scannerBase;
        // A stanza behind one left to the reader waits for it: the order stays the stream's.
        if (begin != 0 || end <= 0 || end > available || !m_claims(stanza))
            break;
        const QByteArray bytes = m_device->read(end);
        if (bytes.size() != end) {
            m_refusal = QStringLiteral("bytes the device did not give as it showed them");
            break;
        }
        m_scannerBase += end;
        m_scanned -= end;
        available -= end;
        ++*claimed;
        m_deliver(bytes, stanza);
        if (!alive)
            return 0; // the connection was dropped while the stanza was handled
    }
    return available;
}

void StanzaReadGate::unread(const QByteArray& bytes) {
    // A device takes bytes back one at a time, each in front of what it holds.
    for (qsizetype i = bytes.size(); i-- > 0;)
        m_device->ungetChar(bytes.at(i));
}

void StanzaReadGate::forwardStandInsAlone(int claimed, qint64 following) {
    // The bytes after the claimed stanzas do not end between stanzas yet: they wait here while
    // the reader reads the stand-ins, then go back in front of anything that arrived meanwhile.
    const QByteArray held = m_device->read(following);
    if (held.size() != following) {
        refuse(QStringLiteral("bytes the device did not give as it showed them"));
        return;
    }
    unread(m_standIn.repeated(claimed));
    QPointer<StanzaReadGate> alive(this);
    m_forward();
    if (!alive)
        return;
    unread(held);
}

void StanzaReadGate::refuse(const QString& what) {
    m_refused = true;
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
    qint64 available = m_device->bytesAvailable();
    if (available > 0) {
        const bool between = endsBetweenStanzas(available);
        if (!m_refusal.isEmpty()) {
            refuse(m_refusal);
            return;
        }
        const std::vector<StanzaBoundaryScanner::Stanza> completed = m_scanner.takeCompleted();
        // The largest stanza read so far: a whole one, or the one still arriving.
        qint64 largest = between ? 0 : m_scanner.bytesRead() - m_scanner.lastBoundary();
        for (const auto& stanza : completed)
            largest = qMax(largest, stanza.end - stanza.begin);
        if (largest > m_maximumStanzaSize) {
            refuse(QStringLiteral("a stanza of more than %1 (%2 bytes read)")
                       .arg(m_maximumStanzaSize % (1 << 20) == 0
                                ? QStringLiteral("%1 MiB").arg(m_maximumStanzaSize >> 20)
                                : QStringLiteral("%1 bytes").arg(m_maximumStanzaSize))
                       .arg(largest));
            return;
        }
        QPointer<StanzaReadGate> alive(this);
        int claimed = 0;
        available = takeClaimedStanzas(available, completed, &claimed);
        if (!alive)
            return;
        if (!m_refusal.isEmpty()) {
            refuse(m_refusal);
            return;
        }
        if (claimed > 0 && !m_standIn.isEmpty()) {
            if (!between) {
                forwardStandInsAlone(claimed, available);
                if (alive && m_unread.capacity() > keptCapacity)
                    m_unread = QByteArray();
                return; // the rest of the stanza comes with a later read
            }
            unread(m_standIn.repeated(claimed)); // read below, in front of the rest
        } else if (available == 0) {
            if (m_unread.capacity() > keptCapacity)
                m_unread = QByteArray();
            return; // every whole stanza was taken here; nothing is left for the reader
        } else if (!between) {
            return; // the rest of the stanza comes with a later read
        }
    }
    m_forward();
    m_scanned = m_device->bytesAvailable();
    m_scannerBase = m_scanner.bytesRead() - m_scanned;
    if (m_unread.capacity() > keptCapacity)
        m_unread = QByteArray();
}
