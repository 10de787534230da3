#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Replays site reports through the connection manager exactly as the app receives them, for a
// phone whose roster holds the given contacts, and describes the resulting home model as JSON.
// The engine of velmo-replay and of the report golden-file tests. It uses the shared services
// (model, manager) of the process: one replay per process or per test.
class ReportReplay {
public:
    struct Payload {
        QString from; // the sender's full address
        QString file; // for messages only
        QByteArray xml;
    };

    // Puts an offline client behind the connection manager whose roster holds `rosterBareJids`,
    // each with the resources named as senders in `payloads`.
    ReportReplay(const QStringList& rosterBareJids, const QList<Payload>& payloads);

    // Reads a payload file. An empty optional and `error` set when it cannot be read.
    static std::optional<Payload> readPayload(const QString& from, const QString& file, QString* error);

    // Feeds every payload in order. Returns false, with `error` naming the payload, when one is
    // not well-formed XML; the payloads before it have been applied.
    bool run(QString* error);

    // The home model, the routing map and the queued requests.
    static QJsonObject describeModel();

private:
    QList<Payload> m_payloads;
};
