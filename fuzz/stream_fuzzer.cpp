// Feeds arbitrary bytes as the service's side of one session: after a stream header, the input
// is what the service sends (features, stanzas from any sender: the service, a site of the
// roster, any other account). It reaches QXmpp's own reader (a QXmppClient whose socket is one
// end of a socket pair) only through the real read gate, wired as the client adapter wires it:
// site IQs taken out at the gate for the link (QXmpp reads a stand-in in the place of each),
// everything else read by QXmpp, whose IQs reach the link through the incoming-IQ extension and
// whose stream-management elements reach StreamResumption.
// Reads are cut at sizes drawn from the input, so findings reproduce.
//
// What must hold: nothing crashes or grows without bound (libFuzzer's limits and the sanitizers
// watch that); every read QXmpp's reader gets ends between two stanzas; once the gate refuses,
// QXmpp's reader is never run again. Each input starts from an empty home model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

#include <sys/socket.h>
#include <unistd.h>

#include <QHash>
#include <QPointer>
#include <QSslSocket>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppOutgoingClient.h>

#include "FuzzSession.h"
#include "link/IncomingIqExtension.h"
#include "link/QXmppClientAdapter.h"
#include "link/StanzaReadGate.h"
#include "link/StreamResumption.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/XmlDocument.h"

namespace {
using namespace FuzzSession;

// Throws away what the client writes to the service, so that its side of the pair never fills.
void drain(int fd) {
    char sink[16384];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

// One session: `bytes` after the header, written to the service's end in pieces of the given
// sizes (the last piece takes the rest), each read by the client before the next is written.
void session(const QByteArray& bytes, const std::vector<int>& pieces, bool claimSiteIqs) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    const int service = ends[1];

    auto* client = new QXmppClient;
    client->setLogger(nullptr);
    IncomingIqExtension::Hooks hooks;
    hooks.ownJid = [] { return ownJid; };
    hooks.deliver = deliver;
    hooks.standInId = QStringLiteral("fuzz-stand-in");
    client->addExtension(new IncomingIqExtension(std::move(hooks)));
    // What the service says of stream management (enabled, resumed, failed) is read as the client
    // adapter reads it.
    client->addExtension(new StreamResumption([] {}));
    auto* stream = client->findChild<QXmppOutgoingClient*>();
    QPointer<QSslSocket> socket = stream ? stream->socket() : nullptr;
    if (!socket || !socket->setSocketDescriptor(ends[0]))
        std::abort();

    bool refused = false;
    QObject::disconnect(socket, &QIODevice::readyRead, stream, nullptr);
    QPointer<QXmppOutgoingClient> target(stream);
    auto* gate = new StanzaReadGate(
        socket,
        [&] {
            if (refused)
                std::abort(); // a refused session reads nothing more
            QByteArray unread(int(socket->bytesAvailable()), Qt::Uninitialized);
            unread.resize(int(qMax<qint64>(0, socket->peek(unread.data(), unread.size()))));
            if (!endsBetweenStanzas(unread))
                std::abort(); // the reader would get part of a stanza
            if (target)
                QMetaObject::invokeMethod(target, "_q_socketReadyRead", Qt::DirectConnection);
        },
        client);
    QObject::connect(gate, &StanzaReadGate::stanzaRefused, [&](const QString&) {
        refused = true;
        if (socket)
            socket->abort();
    });
    if (claimSiteIqs) {
        gate->setStandIn("<iq type='result' id='fuzz-stand-in'/>");
        gate->setClaim(
            [](const StanzaBoundaryScanner::Stanza& stanza) {
                return QXmppClientAdapter::isClaimedSiteIq(stanza, ownJid);
            },
            [](const QByteArray& iq, const StanzaBoundaryScanner::Stanza& stanza) {
                deliver(iq, QString::fromUtf8(stanza.from));
            });
    }

    const QByteArray sent = streamHeader + bytes;
    qsizetype at = 0;
    std::size_t piece = 0;
    while (at < sent.size() && socket && socket->state() == QAbstractSocket::ConnectedState && !refused) {
        const qsizetype size = at == 0                 ? streamHeader.size()
                               : piece < pieces.size() ? qsizetype(pieces[piece++])
                                                       : sent.size() - at;
        const qsizetype length = qMin(size, sent.size() - at);
        for (qsizetype written = 0; written < length;) {
            const ssize_t now =
                ::send(service, sent.constData() + at + written, size_t(length - written), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (now <= 0)
                break; // the pair is full: the client reads what is there first
            written += now;
        }
        while (socket && socket->waitForReadyRead(0)) {
        }
        at += length;
        drain(service);
    }
    ::close(service);
    delete client;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSession::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    FuzzSession::freshManager();

    // Reads mostly short (a byte to a few bytes: tags and characters cut anywhere), some long.
    std::minstd_rand random(qHash(bytes));
    std::vector<int> pieces;
    for (qsizetype total = 0; total < bytes.size();) {
        const int piece = random() % 4 == 0 ? 1 + int(random() % 65536) : 1 + int(random() % 64);
        pieces.push_back(piece);
        total += piece;
    }
    session(bytes, pieces, random() % 2 == 0);
    return 0;
}
