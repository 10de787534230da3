#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;

// An XMPP service on loopback that signs a client in as far as a chosen step and then falls
// silent, the connection left open: it answers the stream header with STARTTLS, proceeds, starts
// TLS with the certificate it was given, accepts any PLAIN login, binds the resource the client
// asks for, and leaves the roster request unanswered. Each stall stops one step earlier.
class StallingXmppEndpoint : public QTcpServer {
    Q_OBJECT
public:
    enum class Stall {
        StreamHeader, // the client's stream header gets no answer
        StartTls,     // the request to start TLS gets no answer
        TlsHandshake, // TLS is agreed, but the client's hello gets no answer
        Login,        // the login gets no answer
        Bind,         // the request to bind a resource gets no answer
        Roster,       // the roster request gets no answer
    };

    StallingXmppEndpoint(const QString& domain, Stall stall, QList<QSslCertificate> chain, QSslKey key);

    // Whether a client has reached the stalled step (sent what goes unanswered).
    bool stalled() const { return m_stalled; }
    int connections() const { return m_connections; }
    // Connections the client has not closed yet.
    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void read(QSslSocket* socket);
    // Acts on the next thing the client says; false when it has not said it yet.
    bool answerNext(QSslSocket* socket);
    // True when what the client said holds `marker` past the read position, which then moves past it.
    bool take(const QByteArray& marker);
    QByteArray streamHeader() const;

    enum class Step { Header, StartTls, SecureHeader, Login, BoundHeader, Bind, Roster, Silent };

    QString m_domain;
    Stall m_stall;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    Step m_step = Step::Header;
    QByteArray m_heard;
    int m_readFrom = 0;
    bool m_stalled = false;
    int m_connections = 0;
    int m_open = 0;
};
