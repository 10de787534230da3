#pragma once

#include <cstring>

#include <QByteArray>
#include <QIODevice>

// A socket stand-in: bytes arrive when the caller says so, each arrival one readyRead.
class ArrivingDevice : public QIODevice {
public:
    ArrivingDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() + QIODevice::bytesAvailable(); }
    void arrive(const QByteArray& bytes) {
        m_bytes += bytes;
        emit readyRead();
    }

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 count = qMin<qint64>(size, m_bytes.size());
        if (count <= 0)
            return 0; // QIODevice also asks for nothing, with no buffer
        std::memcpy(data, m_bytes.constData(), size_t(count));
        m_bytes.remove(0, int(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};
