#pragma once

#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QXmppClient;
class TestService;

// A small site stand-in for integration tests: signs in to the test service with QXmpp, records
// every script request it receives, and can send raw IQs to the phone. As a phone towards a site,
// it records the reports a site sends it.
class TestPeer : public QObject {
    Q_OBJECT
public:
    struct Received {
        QString from;
        QString id;
        QString language;
        QString script;
    };

    TestPeer(const QString& user, const QString& password, const QString& resource);
    ~TestPeer() override;

    // Connects and waits until the session and roster are up.
    bool signIn();
    // The same, on another service than the fixture's.
    bool signIn(const TestService& service);
    QString jid() const;
    void sendRaw(const QByteArray& stanza);
    // Asks `to` for its roster and waits for the answer (a refusal): stanzas from one sender to one
    // receiver keep their order, so everything this peer sent before has been handled by then.
    // (The phone's client answers roster requests itself; other IQs go to the site link.)
    bool roundTrip(const QString& to);

    QList<Received> received;
    // Reports received (IQs carrying "site-information", "event", "es", "beacon", "photos",
    // "photo" or "recordings"), oldest first: the sender and the payload element.
    struct Report {
        QString from;
        QDomElement payload;
    };
    QList<Report> reports;
    QList<Report> reportsNamed(const QString& name) const;
    // Ids of the answers to IQs sent raw, and of those that were errors.
    QStringList answered;
    QStringList refused;
    // Full addresses whose sessions ended (their unavailable presence), oldest first.
    QStringList left;

private:
    QXmppClient* m_client;
    QString m_user;
    QString m_password;
    QString m_resource;
};
