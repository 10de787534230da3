#include "link/StanzaReadGate.h"

#include <QIODevice>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace {
// The copy of unread bytes keeps its memory between reads up to this size.
constexpr qsizetype keptCapacity = 1 << 20;
} // namespace

StanzaReadGate::StanzaReadGate(QIODevice* device, std::function<void()> forward, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_forward(std::move(forward)) {
    connect(device, &QIODevice::readyRead, this, &StanzaReadGate::onReadyRead);
}

int StanzaReadGate::incompleteTailLength(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    // A character is at most four bytes, so its lead byte is among the last four.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for the lead
        int needed = 0;
        if (byte < 0x80)
            needed = 1;
        else if ((byte & 0xE0) == 0xC0)
            needed = 2;
        else if ((byte & 0xF0) == 0xE0)
            needed = 3;
        else if ((byte & 0xF8) == 0xF0)
            needed = 4;
        else
            return 0; // not UTF-8: waiting would not help
        return back < needed ? int(back) : 0;
    }
    return 0;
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
        qCWarning(lcLink) << "the service's bytes cannot be looked at before they are read; reads pass on whole";
        m_passThrough = true;
        return true;
    }
    bool between = m_scanner.read(m_unread.constData() + m_scanned, available - m_scanned);
    m_scanned = available;
    if (m_scanner.unreadable()) {
        // A new stream (the restart after TLS or authentication, which may repeat the XML
        // declaration) starts where the old one was last between stanzas.
        const qint64 restart = qBound<qint64>(0, m_scanner.lastBoundary() - m_scannerBase, available);
        m_scanner.reset();
        m_scannerBase = -restart;
        between = m_scanner.read(m_unread.constData() + restart, available - restart);
        if (m_scanner.unreadable()) {
            qCWarning(lcLink) << "the service's stream cannot be split into stanzas; reads pass on whole";
            m_passThrough = true;
        }
    }
    return between;
}

void StanzaReadGate::onReadyRead() {
    const qint64 available = m_device->bytesAvailable();
    if (available > 0) {
        if (!m_passThrough && !endsBetweenStanzas(available) && !m_passThrough)
            return; // the rest of the stanza comes with a later read
        if (m_passThrough) {
            m_unread.resize(available);
            m_unread.resize(qMax<qint64>(0, m_device->peek(m_unread.data(), available)));
            if (incompleteTailLength(m_unread) > 0)
                return; // the rest of the character comes with the next read
        }
    }
    m_forward();
    m_scanned = m_device->bytesAvailable();
    m_scannerBase = m_scanner.bytesRead() - m_scanned;
    if (m_unread.capacity() > keptCapacity)
        m_unread = QByteArray();
}
