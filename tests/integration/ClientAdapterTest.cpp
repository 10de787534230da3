// The QXmpp client behind the link's seam, against the real service of the fixture (Prosody or ejabberd).
#include <QDomElement>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppLogger.h>
#include <qxmpp/QXmppOutgoingClient.h>

#include <gtest/gtest.h>

#include "TestPeer.h"
#include "TestService.h"
#include "link/QXmppClientAdapter.h"
#include "link/ScriptMessage.h"
#include "link/XmppClientDelegate.h"
#include "platform/XmlDocument.h"

namespace {
// Drives the client as the connection manager does and records what it reports.
class RecordingDelegate : public XmppClientDelegate {
public:
    explicit RecordingDelegate(XmppClient& client)
        : m_client(client) {
        client.setDelegate(this);
    }
    void xmppClientConnecting() override { events << QStringLiteral("connecting"); }
    void xmppClientConnected() override {
        events << QStringLiteral("connected");
        m_client.authenticate();
    }
    void xmppClientCouldNotConnect(const QString& reason) override {
        events << QStringLiteral("could not connect");
        reasons << reason;
    }
    void xmppClientAuthenticated() override {
        events << QStringLiteral("authenticated");
        m_client.fetchRoster();
    }
    void xmppClientNotAuthenticated(const QString& reason) override {
        events << QStringLiteral("not authenticated");
        reasons << reason;
    }
    void xmppClientDisconnected() override { events << QStringLiteral("disconnected"); }
    void xmppClientRosterUpdated() override { ++rosterUpdates; }
    void xmppClientReceivedIq(xmlNodePtr payload, const QString& from) override {
        iqs.append({from, payload ? XmlDocument::name(payload) : QString(),
                    payload ? XmlDocument::attributes(payload) : std::vector<std::pair<QString, QString>>(),
                    payload ? XmlDocument::childElements(payload).size() : 0u});
        for (xmlNodePtr child : XmlDocument::childElements(payload))
            childNames.append(XmlDocument::attribute(child, "n").value_or(QString()));
    }
    void xmppClientReceivedStreamError(const QString&) override { events << QStringLiteral("stream error"); }

    struct Iq {
        QString from;
        QString name;
        std::vector<std::pair<QString, QString>> attributes;
        std::size_t children;
    };
    QStringList events;
    QStringList reasons;
    int rosterUpdates = 0;
    QList<Iq> iqs;
    QStringList childNames;

private:
    XmppClient& m_client;
};

XmppClient::ConnectionSettings phoneSettings(const TestService& service, const QString& password,
                                             const QString& caFile) {
    XmppClient::ConnectionSettings settings;
    settings.domain = service.domain;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = service.port;
    settings.user = QString::fromLatin1(TestService::phoneUser);
    settings.resource = QStringLiteral("Adapter Phone");
    settings.password = password;
    settings.caFile = caFile;
    return settings;
}
} // namespace

class ClientAdapterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestService::shared().isValid()) << "no test service"; }
    const TestService& service = TestService::shared();
};

TEST_F(ClientAdapterTest, SignsInOverVerifiedTlsAndDeliversOnlySiteIqsIntact) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn());

    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    client.connectToService(phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.caFile));
    ASSERT_EQ(delegate.events.value(0), QStringLiteral("connecting")) << "reported from within the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rosterUpdates > 0; }, 15000))
        << delegate.events.join(", ").toStdString();
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected"),
                                            QStringLiteral("authenticated")}));
    const QString phoneJid = QStringLiteral("phone@%1/Adapter Phone").arg(service.domain);
    EXPECT_EQ(client.fullJid(), phoneJid);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto roster = client.roster();
            for (const auto& contact : roster)
                if (contact.resources.contains(home.jid()))
                    return true;
            return false;
        },
        10000));

    // A request from the link leaves with an id and its script intact.
    const QString script = QStringLiteral("velmo:ringDevice(\"K\u00fcche \u2603 <&>\")");
    XmlDocument request = ScriptMessage::iqForDeviceScript(nullptr, script);
    xmlSetProp(request.root(), reinterpret_cast<const xmlChar*>("to"),
               reinterpret_cast<const xmlChar*>(home.jid().toUtf8().constData()));
    client.sendElement(request.root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 10000));
    EXPECT_EQ(home.received[0].script, script);
    EXPECT_EQ(home.received[0].language, QStringLiteral("lua"));
    EXPECT_EQ(home.received[0].from, phoneJid);
    EXPECT_FALSE(home.received[0].id.isEmpty());

    // The site answers the request with an empty result, then reports a large environment of
    // non-ASCII names that spans many reads, then a single event.
    const QByteArray to = phoneJid.toUtf8();
    home.sendRaw("<iq type='result' id='" + home.received[0].id.toUtf8() + "' to='" + to + "'/>");
    QByteArray report = "<iq type='set' id='big' to='" + to + "'><site-information name='Wohnung M\xc3\xbcller'><ds>";
    QStringList names;
    for (int i = 0; i < 4000; ++i) {
        const QString name =
            QStringLiteral("K\u00fcche \u2603 Lampe \U0001F600 %1 \u00dcberwachung \u65e5\u672c").arg(i);
        names << name;
        report += "<d i='d" + QByteArray::number(i) + "' n='" + name.toUtf8() + "'/>";
    }
    report += "</ds></site-information></iq>";
    ASSERT_GT(report.size(), 200000);
    home.sendRaw(report);
    home.sendRaw("<iq type='set' id='ev' to='" + to + "'><event s='d1' lv='12'/></iq>");

    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.iqs.size() >= 3; }, 20000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return delegate.iqs.size() > 3; }, 500));
    ASSERT_EQ(delegate.iqs.size(), 3);
    // The empty answer reaches the link as an IQ without payload (it ends the request's activity).
    EXPECT_EQ(delegate.iqs[0].from, home.jid());
    EXPECT_EQ(delegate.iqs[0].name, QString());
    EXPECT_EQ(delegate.iqs[1].from, home.jid());
    EXPECT_EQ(delegate.iqs[1].name, QStringLiteral("site-information"));
    EXPECT_EQ(delegate.iqs[1].attributes.at(0).second, QStringLiteral("Wohnung M\u00fcller"));
    EXPECT_EQ(delegate.iqs[2].name, QStringLiteral("event"));
    EXPECT_EQ(delegate.events.count(QStringLiteral("disconnected")), 0);
}

TEST_F(ClientAdapterTest, LargeReportsOfNonAsciiNamesArriveIntact) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn());
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    client.connectToService(phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.caFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rosterUpdates > 0; }, 15000));

    const QByteArray to = client.fullJid().toUtf8();
    QByteArray report = "<iq type='set' id='big' to='" + to + "'><ds>";
    QStringList names;
    for (int i = 0; i < 6000; ++i) {
        // Odd lengths of multi-byte characters make read boundaries fall inside characters.
        const QString name = QStringLiteral("\u00e9\u2603\U0001F600%1\u65e5").arg(i).repeated(1 + i % 3);
        names << name;
        report += "<d n='" + name.toUtf8() + "'/>";
    }
    report += "</ds></iq>";
    home.sendRaw(report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.iqs.isEmpty(); }, 30000));
    ASSERT_EQ(delegate.childNames.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(delegate.childNames[i], names[i]) << i;
}

TEST_F(ClientAdapterTest, WrongPasswordIsNotAuthenticatedAndNothingMore) {
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    client.connectToService(phoneSettings(service, QStringLiteral("wrong"), service.caFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("not authenticated")); }, 15000))
        << delegate.events.join(", ").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isConnected(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected"),
                                            QStringLiteral("not authenticated")}));
}

TEST_F(ClientAdapterTest, EveryRefusedLoginIsNotAuthenticated) {
    // Each server refuses these users its own way. Prosody answers with SASL conditions other than
    // not-authorized (account-disabled, temporary-auth-failure); ejabberd cannot choose a condition,
    // its banned accounts are refused as not-authorized.
    const QString expected = service.isEjabberd() ? QStringLiteral("not authorized") : QStringLiteral("login refused");
    for (const char* user : {"disabled", "flaky"}) {
        QXmppClientAdapter client;
        RecordingDelegate delegate(client);
        XmppClient::ConnectionSettings settings = phoneSettings(service, QStringLiteral("pw"), service.caFile);
        settings.user = QString::fromLatin1(user);
        client.connectToService(settings);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isConnected() && delegate.events.size() >= 3; }, 15000))
            << user << ": " << delegate.events.join(", ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected"),
                                                QStringLiteral("not authenticated")}))
            << user;
        EXPECT_TRUE(delegate.reasons.value(0).startsWith(expected))
            << user << ": " << delegate.reasons.value(0).toStdString();
    }
}

TEST_F(ClientAdapterTest, CertificateFromAnotherAuthorityCannotConnect) {
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    client.connectToService(
        phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.otherCaFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("could not connect")); }, 15000))
        << delegate.events.join(", ").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isConnected(); }, 10000));
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("could not connect")}));
}

TEST_F(ClientAdapterTest, CertificateForAnotherNameCannotConnect) {
    ASSERT_FALSE(service.extraHost.isEmpty());
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    // The service serves this host with the certificate of its main domain, signed by the right
    // CA: only the host name check can refuse it.
    auto settings = phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.caFile);
    settings.domain = service.extraHost;
    client.connectToService(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() >= 2; }, 15000));
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("could not connect")}));
    EXPECT_TRUE(delegate.reasons.value(0).contains(QStringLiteral("host name"), Qt::CaseInsensitive))
        << delegate.reasons.value(0).toStdString();
}

// With stream management on (Prosody's mod_smacks), as ejabberd has it by default.
class ClientAdapterStreamManagementTest : public ::testing::Test {
protected:
    void SetUp() override {
        service =
            TestService::start(folder.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                               QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                               QStringLiteral("--group"), QStringLiteral("Velmo:phone,home"),
                                               QStringLiteral("--stream-management"), QStringLiteral("on")});
        ASSERT_TRUE(service.isValid());
    }
    void TearDown() override { TestService::stop(folder.path()); }

    XmppClient::ConnectionSettings settings() const {
        return phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.caFile);
    }
    // Signs the client in; its stream, with stream management on, or null (the failure added).
    QXmppOutgoingClient* signIn(QXmppClientAdapter& client, RecordingDelegate& delegate) {
        client.connectToService(settings());
        if (!QTest::qWaitFor([&] { return delegate.rosterUpdates > 0; }, 15000)) {
            ADD_FAILURE() << "not signed in: " << delegate.events.join(", ").toStdString();
            return nullptr;
        }
        auto* stream = client.findChild<QXmppClient*>()->findChild<QXmppOutgoingClient*>();
        if (!stream || !stream->isStreamManagementEnabled()) {
            ADD_FAILURE() << "stream management is off";
            return nullptr;
        }
        return stream;
    }
    // The connection ends under the client, as on a network change: the service holds the session.
    static bool dropConnection(QXmppOutgoingClient* stream, RecordingDelegate& delegate) {
        stream->socket()->abort();
        return QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("disconnected")); }, 10000);
    }

    QTemporaryDir folder;
    TestService service;
};

// A site's reports and events skip QXmpp's reader as they do without stream management, and
// QXmpp still counts each of them, so its acknowledgements cover everything the service sent.
TEST_F(ClientAdapterStreamManagementTest, ReportsSkipQXmppsReaderAndAreAcknowledged) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn(service));

    QXmppLogger sent; // what QXmpp sends, here for its acknowledgements
    sent.setLoggingType(QXmppLogger::SignalLogging);
    sent.setMessageTypes(QXmppLogger::SentMessage);
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    client.connectToService(phoneSettings(service, QString::fromLatin1(TestService::phonePassword), service.caFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rosterUpdates > 0; }, 15000))
        << delegate.events.join(", ").toStdString();
    auto* qxmpp = client.findChild<QXmppClient*>();
    auto* stream = qxmpp ? qxmpp->findChild<QXmppOutgoingClient*>() : nullptr;
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->isStreamManagementEnabled());
    // Everything QXmpp's reader hands on from here: the element's name and id; and for each
    // acknowledgement QXmpp sends, how many of it had been read by then.
    QStringList readByQXmpp;
    QObject::connect(stream, &QXmppOutgoingClient::elementReceived, [&](const QDomElement& element, bool&) {
        readByQXmpp << element.tagName() + QLatin1Char(' ') + element.attribute(QStringLiteral("id"));
    });
    QList<int> acknowledgedAfter;
    QObject::connect(&sent, &QXmppLogger::message, [&](QXmppLogger::MessageType, const QString& text) {
        if (text.startsWith(QLatin1String("<a ")) && text.contains(QLatin1String("urn:xmpp:sm:3")))
            acknowledgedAfter << readByQXmpp.size();
    });
    qxmpp->setLogger(&sent);

    // A command leaves, then the site sends two large reports with an event between them, as
    // many reads each, and an answer to the command.
    XmlDocument request = ScriptMessage::iqForDeviceScript(nullptr, QStringLiteral("velmo:ringDevice(\"chime\")"));
    xmlSetProp(request.root(), reinterpret_cast<const xmlChar*>("to"),
               reinterpret_cast<const xmlChar*>(home.jid().toUtf8().constData()));
    client.sendElement(request.root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 10000));
    EXPECT_EQ(home.received[0].script, QStringLiteral("velmo:ringDevice(\"chime\")"));

    const QByteArray to = client.fullJid().toUtf8();
    auto report = [&](const QByteArray& id, int devices) -> QByteArray {
        QByteArray bytes = "<iq type='set' id='" + id + "' to='" + to + "'><site-information name='Home'><ds>";
        for (int i = 0; i < devices; ++i)
            bytes += "<d i='d" + QByteArray::number(i) +
                     "' n='K\xc3\xbc"
                     "che \xe2\x98\x83 " +
                     QByteArray::number(i) + "'/>";
        return bytes + "</ds></site-information></iq>";
    };
    home.sendRaw(report("first", 6000));
    home.sendRaw("<iq type='set' id='event' to='" + to + "'><event s='d1' lv='12'/></iq>");
    home.sendRaw(report("second", 3000));
    home.sendRaw("<iq type='result' id='" + home.received[0].id.toUtf8() + "' to='" + to + "'/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.iqs.size() >= 4; }, 30000));
    ASSERT_EQ(delegate.iqs.size(), 4);
    EXPECT_EQ(delegate.iqs[0].children, 1u);
    EXPECT_EQ(delegate.iqs[1].name, QStringLiteral("event"));
    EXPECT_EQ(delegate.iqs[2].name, QStringLiteral("site-information"));
    EXPECT_EQ(delegate.iqs[3].name, QString());
    // QXmpp's reader saw none of them, only what stands in for each (and whatever else the
    // service sent meanwhile: presence).
    const QStringList sentBySite = {QStringLiteral("iq first"), QStringLiteral("iq event"), QStringLiteral("iq second"),
                                    QStringLiteral("iq ") + home.received[0].id};
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return readByQXmpp.filter(QStringLiteral("iq velmo-claimed-")).size() >= 4; }, 5000))
        << readByQXmpp.join(", ").toStdString();
    EXPECT_EQ(readByQXmpp.filter(QStringLiteral("iq velmo-claimed-")).size(), 4);
    for (const QString& sent : sentBySite)
        EXPECT_FALSE(readByQXmpp.contains(sent)) << sent.toStdString();

    // The service asks for an acknowledgement after what it sent, and QXmpp answers with its count.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !acknowledgedAfter.isEmpty() && acknowledgedAfter.last() >= readByQXmpp.size(); }, 10000));

    // The phone signs out. The service sends every stanza its client has not acknowledged back to
    // its sender as an error (recipient-unavailable): one taken out without being counted would
    // come back to the site now, as if the phone had never had it. The site's request after the
    // phone left is answered last.
    const QString phoneJid = client.fullJid();
    client.disconnectFromService();
    ASSERT_TRUE(home.roundTrip(phoneJid));
    for (const QString& sent : sentBySite)
        EXPECT_FALSE(home.answered.contains(sent.mid(3))) << sent.toStdString() << " came back unacknowledged";
}

// The phone signs out right after a report, before the service has asked for an acknowledgement:
// the client acknowledges what it read as it closes the session, so the service has nothing to
// send back (ejabberd would return the whole report to its site, 1.3 MB for 16,000 devices).
TEST_F(ClientAdapterStreamManagementTest, SigningOutAcknowledgesTheReportsReadSoNoneGoesBackToItsSite) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn(service));
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    ASSERT_TRUE(signIn(client, delegate));

    const QString phoneJid = client.fullJid();
    home.sendRaw("<iq type='set' id='report' to='" + phoneJid.toUtf8() +
                 "'><site-information name='Home'><ds><d i='d1' n='Lamp'/></ds></site-information></iq>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.iqs.isEmpty(); }, 10000));
    client.disconnectFromService();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.left.contains(phoneJid); }, 10000));
    ASSERT_TRUE(home.roundTrip(phoneJid));
    EXPECT_FALSE(home.refused.contains(QStringLiteral("report"))) << "the report came back unacknowledged";
}

// The phone's connection drops (a network change, a laptop lid) while the service keeps its session
// for resumption. Connecting again with the same settings brings the session back: the site's event
// sent meanwhile arrives, a command that may not have reached the service before the drop arrives
// once, and a command after it goes out on the resumed session.
TEST_F(ClientAdapterStreamManagementTest, ADroppedConnectionResumesTheSessionAndLosesNothing) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn(service));
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    QXmppOutgoingClient* stream = signIn(client, delegate);
    ASSERT_TRUE(stream);
    const QString phoneJid = client.fullJid();
    auto command = [&](const QString& script) {
        XmlDocument request = ScriptMessage::iqForDeviceScript(nullptr, script);
        xmlSetProp(request.root(), reinterpret_cast<const xmlChar*>("to"),
                   reinterpret_cast<const xmlChar*>(home.jid().toUtf8().constData()));
        client.sendElement(request.root());
    };

    // A command, and the connection gone in the same moment: the service may or may not have it.
    command(QStringLiteral("velmo:ringDevice(\"before\")"));
    ASSERT_TRUE(dropConnection(stream, delegate));
    home.sendRaw("<iq type='set' id='away' to='" + phoneJid.toUtf8() + "'><event s='d1' lv='12'/></iq>");
    ASSERT_TRUE(home.roundTrip(service.domain)); // the event has reached the service

    delegate.events.clear();
    const int rosterUpdates = delegate.rosterUpdates;
    client.connectToService(settings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rosterUpdates > rosterUpdates; }, 15000))
        << delegate.events.join(", ").toStdString();
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected"),
                                            QStringLiteral("authenticated")}));
    EXPECT_TRUE(client.sessionResumed());
    EXPECT_EQ(client.fullJid(), phoneJid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.iqs.isEmpty(); }, 10000)) << "the event held by the service";
    EXPECT_EQ(delegate.iqs[0].name, QStringLiteral("event"));

    command(QStringLiteral("velmo:ringDevice(\"after\")"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.received.size() >= 2; }, 10000));
    QTest::qWait(300); // a command sent twice would be here by now
    QStringList scripts;
    for (const auto& received : home.received)
        scripts << received.script;
    EXPECT_EQ(scripts, (QStringList{QStringLiteral("velmo:ringDevice(\"before\")"),
                                    QStringLiteral("velmo:ringDevice(\"after\")")}));
    EXPECT_FALSE(client.roster().isEmpty()) << "the roster the session had";
}

// A service that no longer holds the session (it restarted meanwhile) refuses to resume it: the
// client signs in afresh, as a new session.
TEST_F(ClientAdapterStreamManagementTest, ASessionTheServiceNoLongerHoldsIsSignedInAfresh) {
    QXmppClientAdapter client;
    RecordingDelegate delegate(client);
    QXmppOutgoingClient* stream = signIn(client, delegate);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(dropConnection(stream, delegate));
    TestService::stop(folder.path());
    ASSERT_TRUE(TestService::restart(folder.path()));

    delegate.events.clear();
    const int rosterUpdates = delegate.rosterUpdates;
    client.connectToService(settings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.rosterUpdates > rosterUpdates; }, 20000))
        << delegate.events.join(", ").toStdString();
    EXPECT_FALSE(client.sessionResumed());
    EXPECT_EQ(delegate.events.first(), QStringLiteral("connecting"));
    EXPECT_EQ(delegate.events.last(), QStringLiteral("authenticated"));
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(client.roster().isEmpty());
}
