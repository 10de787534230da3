#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// A man in the middle on loopback: forwards a client to the real service, but removes the offer
// of STARTTLS from the service's first stream features, as an attacker downgrading the connection
// would. It records every byte the client sent, all of them in the clear.
class StartTlsStrippingProxy : public QTcpServer {
    Q_OBJECT
public:
    StartTlsStrippingProxy(const QString& serviceHost, quint16 servicePort);

    QByteArray fromClient() const { return m_fromClient; }
    bool strippedOffer() const { return m_stripped; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void forwardFromService(QTcpSocket* service, QTcpSocket* client);

    QString m_serviceHost;
    quint16 m_servicePort;
    QByteArray m_fromClient;
    QByteArray m_pending; // the service's bytes up to the end of its first features
    bool m_stripped = false;
};
