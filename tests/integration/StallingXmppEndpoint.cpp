/*
 * Plays the server side of an XMPP login on a local port and goes quiet at one chosen stage,
 * leaving the connection open. Incoming bytes collect in a buffer, and a step variable says which
 * marker must come next; finding it sends the scripted answer and moves the step on. Buffer, read
 * position and step belong to the server, not to a socket, so they are reset for each new
 * connection.
 */
#include "StallingXmppEndpoint.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>

StallingXmppEndpoint::StallingXmppEndpoint(const QString& domain, Stall stall, QList<QSslCertificate> chain,
                                           QSslKey key)
    : m_domain(domain)
    , m_stall(stall)
    , m_chain(std::move(chain))
    , m_key(std::move(key)) {
    // Port 0 lets the system pick a free port.
    listen(QHostAddress::LocalHost, 0);
}

// The stream element is left unclosed because the later stanzas are sent inside it. The header
// goes out again whenever the client opens a new stream: at first, after TLS and after login.
QByteArray StallingXmppEndpoint::streamHeader() const {
    return QByteArrayLiteral("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                             "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='") +
           m_domain.toUtf8() + QByteArrayLiteral("' version='1.0'>");
}

void StallingXmppEndpoint::incomingConnection(qintptr descriptor) {
    // One client at a time: a new connection starts the conversation over.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_connections;
    ++m_open;
    m_step = Step::Header;
    m_heard.clear();
    m_readFrom = 0;
    // The certificate and key must be in place before startServerEncryption() is called in the
    // StartTls step.
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    socket->setSslConfiguration(configuration);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        --m_open;
        socket->deleteLater();
    });
}

void StallingXmppEndpoint::read(QSslSocket* socket) {
    // Once stalled, input is still drained but dropped, so the client sees neither an answer nor a
    // close.
    if (m_step == Step::Silent) {
        socket->readAll();
        return;
    }
    m_heard += socket->readAll();
    // One read may carry several requests, so steps run until a marker is missing or the stall is
    // reached.
    while (m_step != Step::Silent && answerNext(socket)) {
    }
}

// On a miss the read position stays put, so a marker split over two reads, such as "<au" then
// "th", is found once the rest arrives. On a hit it moves just past the marker, so the same text
// can't satisfy a later step.
bool StallingXmppEndpoint::take(const QByteArray& marker) {
    const int at = int(m_heard.indexOf(marker, m_readFrom));
    if (at < 0)
        return false;
    m_readFrom = at + int(marker.size());
    return true;
}

bool StallingXmppEndpoint::answerNext(QSslSocket* socket) {
    // Returns true only at the chosen stage, after switching to Silent, which also ends the loop
    // in read().
    const auto stallHere = [this](Stall stall) {
        if (m_stall != stall)
            return false;
        m_stalled = true;
        m_step = Step::Silent;
        return true;
    };
    // The id of the request whose payload was just read: on the iq that opens before it.
    const auto requestId = [this] {
        // Searches backwards from the read position: for <iq type='set' id='b1'><bind xmlns=...>
        // the marker lies in the bind element, and the iq before it yields b1.
        const int iq = int(m_heard.lastIndexOf("<iq", m_readFrom));
        const QString start = QString::fromUtf8(m_heard.mid(iq, m_heard.indexOf('>', iq) + 1 - iq));
        return QRegularExpression(QStringLiteral("\\bid=[\"']([^\"']*)[\"']")).match(start).captured(1).toUtf8();
    };
    switch (m_step) {
    case Step::Header:
        if (!take("<stream:stream"))
            return false;
        if (stallHere(Stall::StreamHeader))
            return true;
        socket->write(streamHeader() + "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'>"
                                       "<required/></starttls></stream:features>");
        m_step = Step::StartTls;
        return true;
    case Step::StartTls:
        if (!take("<starttls"))
            return false;
        if (stallHere(Stall::StartTls))
            return true;
        socket->write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        // The go-ahead must leave unencrypted, before encryption starts; for a TlsHandshake stall
        // it is sent as well, and the client's handshake then goes unanswered.
        socket->flush();
        if (stallHere(Stall::TlsHandshake))
            return true;
        // Nothing received in plain text may count towards the encrypted stream, so matching
        // starts again from an empty buffer.
        m_heard.clear();
        m_readFrom = 0;
        m_step = Step::SecureHeader;
        socket->startServerEncryption();
        return false;
    case Step::SecureHeader:
        if (!take("<stream:stream"))
            return false;
        socket->write(streamHeader() + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                       "<mechanism>PLAIN</mechanism></mechanisms></stream:features>");
        m_step = Step::Login;
        return true;
    case Step::Login:
        if (!take("<auth"))
            return false;
        if (stallHere(Stall::Login))
            return true;
        // The credentials are not looked at: any auth element gets this answer.
        socket->write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        m_step = Step::BoundHeader;
        return true;
    case Step::BoundHeader:
        if (!take("<stream:stream"))
            return false;
        socket->write(streamHeader() +
                      "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>");
        m_step = Step::Bind;
        return true;
    case Step::Bind:
        if (!take("urn:ietf:params:xml:ns:xmpp-bind"))
            return false;
        if (stallHere(Stall::Bind))
            return true;
        // The reply must carry the request's id for the client to match it; the address is fixed,
        // whatever resource was asked for.
        socket->write("<iq type='result' id='" + requestId() +
                      "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + "phone@" + m_domain.toUtf8() +
                      "/phone</jid></bind></iq>");
        m_step = Step::Roster;
        return true;
    case Step::Roster:
        if (!take("jabber:iq:roster"))
            return false;
        // No roster is sent in either case. Without a stall here the step stays at Roster, and the
        // loop ends when no further request is found.
        stallHere(Stall::Roster);
        return true;
    case Step::Silent:
        return false;
    }
    return false;
}
