#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP/1.1 server on loopback for the demo (velmo-serve) and the tests: answers GET requests
// from a table of paths, one request per connection, and counts what it was asked.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/rss+xml";
        QByteArray location; // for redirects
    };

    explicit LocalHttpServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1 at `port`, or at any free port when it is 0.
    bool listen(quint16 port = 0);
    QUrl url(const QString& path) const;
    void setResponse(const QString& path, const Response& response);
    // Paths requested so far, in order.
    QList<QString> requests() const { return m_requests; }
    int requestCount(const QString& path) const { return int(m_requests.count(path)); }

signals:
    // After each answer: the path asked for and the status given.
    void served(const QString& path, int status);

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QList<QString> m_requests;
};
