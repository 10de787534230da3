#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP/1.1 server on loopback for tests: answers GET requests from a table of paths, one
// request per connection, and counts what it was asked.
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

    bool listen();
    QUrl url(const QString& path) const;
    void setResponse(const QString& path, const Response& response);
    // Paths requested so far, in order.
    QList<QString> requests() const { return m_requests; }
    int requestCount(const QString& path) const { return int(m_requests.count(path)); }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QList<QString> m_requests;
};
