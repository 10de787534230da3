#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>

class QIODevice;

// Holds back a device's readyRead until the buffered bytes end on a whole UTF-8 character.
// QXmpp turns every read into text on its own (QString::fromUtf8 per read), so a character
// split across two reads would be corrupted; behind this gate each read ends on a boundary.
class Utf8ReadGate : public QObject {
    Q_OBJECT
public:
    // `forward` is what the device's readyRead used to run (the reader that calls readAll()).
    Utf8ReadGate(QIODevice* device, std::function<void()> forward, QObject* parent = nullptr);

    // How many bytes at the end of `bytes` start a character that is not complete yet: 0 when
    // the bytes end on a boundary, and also when the tail is not UTF-8 at all (nothing to wait for).
    static int incompleteTailLength(const QByteArray& bytes);

private:
    void onReadyRead();

    QIODevice* m_device;
    std::function<void()> m_forward;
};
