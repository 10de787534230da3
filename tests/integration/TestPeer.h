#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QXmppClient;

// A small site stand-in for integration tests: signs in to the test service with QXmpp, records
// every script request it receives, and can send raw IQs to the phone.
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
    QString jid() const;
    void sendRaw(const QByteArray& stanza);

    QList<Received> received;

private:
    QXmppClient* m_client;
    QString m_user;
    QString m_password;
    QString m_resource;
};
