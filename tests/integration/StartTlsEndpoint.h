#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;

// The first steps of an XMPP server on loopback, far enough to present a certificate: it answers
// the stream header with features that require STARTTLS, proceeds, and starts TLS with the chain
// and key it was given, then offers a login. It records whether a client completed the handshake
// and what the client sent before and after it, so a test can show a client refusing a
// certificate before it logs in.
class StartTlsEndpoint : public QTcpServer {
    Q_OBJECT
public:
    StartTlsEndpoint(const QString& domain, QList<QSslCertificate> chain, QSslKey key);

    // Whether a client completed the TLS handshake, and everything clients sent in the clear.
    bool handshakeCompleted() const { return m_handshakeCompleted; }
    int connections() const { return m_connections; }
    QByteArray clearText() const { return m_clearText; }
    QByteArray overTls() const { return m_overTls; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readClearText(QSslSocket* socket);
    QByteArray streamHeader() const;

    QString m_domain;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    bool m_handshakeCompleted = false;
    int m_connections = 0;
    QByteArray m_clearText;
    QByteArray m_overTls;
};
