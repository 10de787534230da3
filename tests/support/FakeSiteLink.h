#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FakeXmppClient;

// Signs the shared connection manager in through a FakeXmppClient whose roster holds the given
// site resources, so that routing, broadcasts and the request queue run for real; reads back the
// scripts the manager sent or still holds in its queue. Resets the manager when destroyed.
class FakeSiteLink {
public:
    struct Request {
        QString to;
        QString script;
    };

    static inline const QString ownJid = QStringLiteral("owner@velmo.online/phone");

    explicit FakeSiteLink(const QStringList& siteResources = {QStringLiteral("home@velmo.online/site")});
    ~FakeSiteLink();
    FakeSiteLink(const FakeSiteLink&) = delete;
    FakeSiteLink& operator=(const FakeSiteLink&) = delete;

    FakeXmppClient* client() const { return m_client; }
    // Every request sent so far, then every request still queued, in order.
    QList<Request> requests() const;
    // The scripts among them that start with `prefix` (for example "velmo:fetchPhoto").
    QStringList scripts(const QString& prefix) const;
    // Forgets what was sent and empties the queue (the sign-in's own requests, say).
    void clear();
    // Sends everything queued, as the queue's timer would given the time (a newer position or
    // status takes the place of one still waiting, so tests that stand for seconds passing send).
    void sendQueued();

private:
    FakeXmppClient* m_client = nullptr;
};
