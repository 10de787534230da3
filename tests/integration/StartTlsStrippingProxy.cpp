/*
 * Each accepted client gets its own socket to the service, and closing either side closes the
 * other. The client's bytes are copied and passed on at once; the service's are held back until
 * the first features are complete, edited once, and from then on passed through untouched.
 */
#include "StartTlsStrippingProxy.h"

#include <QRegularExpression>
#include <QTcpSocket>

StartTlsStrippingProxy::StartTlsStrippingProxy(const QString& serviceHost, quint16 servicePort)
    : m_serviceHost(serviceHost)
    , m_servicePort(servicePort) {
    listen(QHostAddress::LocalHost, 0);
}

void StartTlsStrippingProxy::incomingConnection(qintptr descriptor) {
    auto* client = new QTcpSocket(this);
    if (!client->setSocketDescriptor(descriptor)) {
        delete client;
        return;
    }
    auto* service = new QTcpSocket(this);
    connect(client, &QTcpSocket::readyRead, this, [this, client, service] {
        const QByteArray data = client->readAll();
        m_fromClient += data;
        service->write(data);
    });
    connect(service, &QTcpSocket::readyRead, this, [this, service, client] { forwardFromService(service, client); });
    connect(client, &QTcpSocket::disconnected, service, &QTcpSocket::disconnectFromHost);
    connect(service, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    // Started before the event loop runs again, so what the client sends early is buffered until
    // the service is reached.
    service->connectToHost(m_serviceHost, m_servicePort);
}

void StartTlsStrippingProxy::forwardFromService(QTcpSocket* service, QTcpSocket* client) {
    if (m_stripped) {
        client->write(service->readAll());
        return;
    }
    m_pending += service->readAll();
    // The offer may arrive split over several reads, so nothing is forwarded before the closing
    // tag is in.
    if (!m_pending.contains("</stream:features>"))
        return;
    // Matches the self-closed form and the one with children: of <starttls><required/></starttls>
    // the whole element goes.
    static const QRegularExpression offer(QStringLiteral("<starttls[^>]*?(/>|>.*?</starttls>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString text = QString::fromUtf8(m_pending);
    text.remove(offer);
    m_stripped = true;
    client->write(text.toUtf8());
    m_pending.clear();
}
