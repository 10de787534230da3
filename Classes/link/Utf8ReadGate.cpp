#include "link/Utf8ReadGate.h"

#include <QIODevice>

Utf8ReadGate::Utf8ReadGate(QIODevice* device, std::function<void()> forward, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_forward(std::move(forward)) {
    connect(device, &QIODevice::readyRead, this, &Utf8ReadGate::onReadyRead);
}

int Utf8ReadGate::incompleteTailLength(const QByteArray& bytes) {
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

void Utf8ReadGate::onReadyRead() {
    const qint64 available = m_device->bytesAvailable();
    if (available > 0) {
        // peek() copies from the front; only the last bytes decide.
        const QByteArray pending = m_device->peek(available);
        if (incompleteTailLength(pending) > 0)
            return; // the rest of the character comes with the next read
    }
    m_forward();
}
