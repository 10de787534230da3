/*
 * One reader, readClearText, serves both halves of a connection. Before encryption it answers the
 * stream header and the request for TLS; afterwards it answers the client's second stream header
 * with PLAIN as the one mechanism on offer. What clients send is appended to one buffer for each
 * half, shared by all connections. Everything is driven by socket signals, so the endpoint answers
 * while the test's event loop runs.
 */
#include "StartTlsEndpoint.h"

#include <QSslConfiguration>
#include <QSslSocket>

StartTlsEndpoint::StartTlsEndpoint(const QString& domain, QList<QSslCertificate> chain, QSslKey key)
    : m_domain(domain)
    , m_chain(std::move(chain))
    , m_key(std::move(key)) {
    // Port 0 lets the system pick a free port, which a test reads from serverPort(). A failed
    // listen is not reported here: check isListening().
    listen(QHostAddress::LocalHost, 0);
}

QByteArray StartTlsEndpoint::streamHeader() const {
    // The stream element stays open, since it spans the whole XMPP session. The same header serves
    // before and after TLS, because the client starts a new stream once encrypted.
    return QByteArrayLiteral("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                             "xmlns:stream='http://etherx.jabber.org/streams' id='t1' from='") +
           m_domain.toUtf8() + QByteArrayLiteral("' version='1.0'>");
}

void StartTlsEndpoint::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_connections;
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    // The weak key is the client's to refuse: this side presents whatever it is given (OpenSSL
    // would not even load a 1024-bit key at its default security level).
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setBackendConfigurationOption(QByteArrayLiteral("CipherString"),
                                                QByteArrayLiteral("DEFAULT@SECLEVEL=0"));
    socket->setSslConfiguration(configuration);
    connect(socket, &QSslSocket::encrypted, this, [this] { m_handshakeCompleted = true; });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readClearText(socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

void StartTlsEndpoint::readClearText(QSslSocket* socket) {
    if (socket->isEncrypted()) {
        // Past the handshake the endpoint offers a login, to see whether the client would log in.
        const QByteArray data = socket->readAll();
        m_overTls += data;
        if (data.contains("<stream:stream"))
            socket->write(streamHeader() +
                          QByteArrayLiteral("<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                            "<mechanism>PLAIN</mechanism></mechanisms></stream:features>"));
        return;
    }
    const QByteArray data = socket->readAll();
    m_clearText += data;
    if (data.contains("<stream:stream")) {
        socket->write(streamHeader() +
                      QByteArrayLiteral("<stream:features><starttls "
                                        "xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
                                        "</stream:features>"));
    }
    // Not an else: a client that sends its header and this request in one piece gets both answers,
    // in that order.
    if (data.contains("<starttls")) {
        socket->write(QByteArrayLiteral("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"));
        // The go-ahead has to leave in the clear before the handshake takes over the same socket.
        socket->flush();
        socket->startServerEncryption();
    }
}
