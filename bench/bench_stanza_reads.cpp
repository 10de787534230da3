// Receiving one large stanza through QXmpp 1.4's reader, as the app's connection does, against
// what libxml2 alone needs for the same bytes.
//   Claimed: what the app does. The stanza arrives in 16 KiB reads (a TLS record each); the read
//          gate follows the stream and takes the site's IQ out whole, which the app parses into
//          its own document; QXmpp's reader never sees it.
//   Gated: the gate only holds reads back until the stanza is whole; QXmpp parses it once into
//          its tree, the app's extension writes it out as text and parses that.
//   Ungated: neither (QXmpp re-parses its whole buffer on every read); only up to 1 MiB, it
//          grows with the square of the size.
//   LibxmlBaseline: libxml2 parsing the stanza's bytes into a document.
//   SocketAndLibxmlFloor: the same 16 KiB reads from the same socket, collected, then libxml2
//          parsing the stanza once: the floor for the whole path.
// Stanzas: a site-information report of n devices (64 KiB to 8 MiB: time per byte should stay
// flat) and a 256 KiB camera photo (Base64 text in 76-character lines).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomElement>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <qxmpp/QXmppStream.h>

#include "link/IncomingIqExtension.h"
#include "link/StanzaReadGate.h"
#include "platform/XmlDocument.h"

namespace {
constexpr qsizetype readSize = 16 * 1024;
const QByteArray streamHeader = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                "xmlns:stream='http://etherx.jabber.org/streams' id='b1' "
                                "from='velmo.test' version='1.0'>";

QByteArray siteInformationIq(qsizetype size) {
    QByteArray xml = "<iq type='set' from='home@velmo.test/site' to='phone@velmo.test/bench' id='r1'>"
                     "<site-information name='Home'><ds>";
    for (int i = 0; xml.size() < size - 40; ++i) {
        xml += QStringLiteral("<d t='Lamp' i='dev-%1' n='Device %1 &amp;amp; co' a='A%2' l='Room %3' "
                              "p='X10' m='LM465' lv='%4'/>")
                   .arg(i)
                   .arg(i % 16)
                   .arg(i % 50)
                   .arg(i % 256)
                   .toUtf8();
    }
    return xml + "</ds></site-information></iq>";
}

QByteArray photoIq(qsizetype size) {
    QByteArray xml = "<iq type='set' from='home@velmo.test/site' to='phone@velmo.test/bench' id='p1'>"
                     "<photo camera='camera-1' id='p1' date='2026-12-14 16:45:00'>";
    const QByteArray line = QByteArray(57, '\x5a').toBase64() + '\n'; // 76 characters and a break
    while (xml.size() < size - 20 - line.size())
        xml += line;
    return xml + "</photo></iq>";
}

// QXmpp's stream reader, with stanzas handed on as the app's connection does.
class ReceivingStream : public QXmppStream {
public:
    enum class Mode { Ungated, Gated, Claimed, Floor };
    explicit ReceivingStream(Mode mode)
        : QXmppStream(nullptr)
        , m_extension(hooks()) {
        // A loopback connection, left unencrypted as before STARTTLS.
        m_server.listen(QHostAddress::LocalHost);
        m_socket.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        m_socket.waitForConnected(5000);
        m_server.waitForNewConnection(5000);
        m_peer = m_server.nextPendingConnection();
        setSocket(&m_socket);
        if (mode == Mode::Floor) {
            QObject::disconnect(&m_socket, &QIODevice::readyRead, this, nullptr);
            QObject::connect(&m_socket, &QIODevice::readyRead, this, [this] { m_collected += m_socket.readAll(); });
        } else if (mode != Mode::Ungated) {
            QObject::disconnect(&m_socket, &QIODevice::readyRead, this, nullptr);
            QPointer<QXmppStream> target(this);
            auto* gate = new StanzaReadGate(
                &m_socket,
                [target] {
                    if (target)
                        QMetaObject::invokeMethod(target, "_q_socketReadyRead", Qt::DirectConnection);
                },
                this);
            if (mode == Mode::Claimed)
                gate->setClaim([](const StanzaBoundaryScanner::Stanza& stanza) { return stanza.name == "iq"; },
                               [this](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza&) { parse(bytes); });
        }
    }
    ~ReceivingStream() override { setSocket(nullptr); }

    // One read per 16 KiB, as TLS records arrive.
    void deliver(const QByteArray& bytes) {
        for (qsizetype offset = 0; offset < bytes.size() && m_peer; offset += readSize) {
            m_peer->write(bytes.constData() + offset, qMin(readSize, bytes.size() - offset));
            m_peer->flush();
            m_socket.waitForReadyRead(5000);
        }
    }
    // Floor: parses what was collected after the stream header.
    void parseCollected() { parse(m_collected.mid(streamHeader.size())); }
    int received = 0;

protected:
    void handleStream(const QDomElement&) override {}
    void handleStanza(const QDomElement& stanza) override {
        if (!stanza.isNull())
            m_extension.handleStanza(stanza);
    }

private:
    IncomingIqExtension::Hooks hooks() {
        IncomingIqExtension::Hooks hooks;
        hooks.ownJid = [] { return QStringLiteral("phone@velmo.test/bench"); };
        hooks.deliver = [this](const QByteArray& iq, const QString&) { parse(iq); };
        return hooks;
    }
    void parse(const QByteArray& iq) {
        const XmlDocument document = XmlDocument::parse(iq);
        if (!document.isNull() && XmlDocument::lastChildElement(document.root()))
            ++received;
    }

    QTcpServer m_server;
    QSslSocket m_socket;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_collected;
    IncomingIqExtension m_extension;
};

using Mode = ReceivingStream::Mode;

void receive(benchmark::State& state, const QByteArray& stanza, Mode mode) {
    for (auto _ : state) {
        ReceivingStream stream(mode);
        stream.deliver(streamHeader);
        stream.deliver(stanza);
        if (mode == Mode::Floor)
            stream.parseCollected();
        if (stream.received != 1)
            state.SkipWithError("the stanza did not arrive");
    }
    state.SetBytesProcessed(state.iterations() * stanza.size());
    state.counters["bytes"] = double(stanza.size());
}

void libxml(benchmark::State& state, const QByteArray& stanza) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(stanza);
        benchmark::DoNotOptimize(document.root());
    }
    state.SetBytesProcessed(state.iterations() * stanza.size());
    state.counters["bytes"] = double(stanza.size());
}

void BM_SiteInformationClaimed(benchmark::State& state) {
    receive(state, siteInformationIq(state.range(0)), Mode::Claimed);
}
void BM_SiteInformationGated(benchmark::State& state) {
    receive(state, siteInformationIq(state.range(0)), Mode::Gated);
}
void BM_SiteInformationUngated(benchmark::State& state) {
    receive(state, siteInformationIq(state.range(0)), Mode::Ungated);
}
void BM_SiteInformationLibxmlBaseline(benchmark::State& state) {
    libxml(state, siteInformationIq(state.range(0)));
}
void BM_PhotoClaimed(benchmark::State& state) {
    receive(state, photoIq(256 * 1024), Mode::Claimed);
}
void BM_PhotoGated(benchmark::State& state) {
    receive(state, photoIq(256 * 1024), Mode::Gated);
}
void BM_PhotoUngated(benchmark::State& state) {
    receive(state, photoIq(256 * 1024), Mode::Ungated);
}
void BM_SiteInformationSocketAndLibxmlFloor(benchmark::State& state) {
    receive(state, siteInformationIq(state.range(0)), Mode::Floor);
}
void BM_PhotoSocketAndLibxmlFloor(benchmark::State& state) {
    receive(state, photoIq(256 * 1024), Mode::Floor);
}
void BM_PhotoLibxmlBaseline(benchmark::State& state) {
    libxml(state, photoIq(256 * 1024));
}
} // namespace

BENCHMARK(BM_SiteInformationClaimed)->RangeMultiplier(2)->Range(64 << 10, 8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteInformationGated)->RangeMultiplier(2)->Range(64 << 10, 8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteInformationUngated)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteInformationLibxmlBaseline)
    ->RangeMultiplier(2)
    ->Range(64 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteInformationSocketAndLibxmlFloor)
    ->RangeMultiplier(2)
    ->Range(64 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoClaimed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoGated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoUngated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoLibxmlBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoSocketAndLibxmlFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
