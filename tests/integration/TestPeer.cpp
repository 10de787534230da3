/*
 * Three recorders sit in the QXmpp client as extensions and write straight into the public lists
 * of the TestPeer. A recorder returns true to take a stanza for itself and false to leave it to
 * the other extensions. signIn and roundTrip wait by running the event loop for up to 15 seconds,
 * which is also when the lists fill; roundTrip knows its answer by finding its own id in
 * `answered`.
 */
#include "TestPeer.h"

#include <QDomElement>
#include <QSslCertificate>
#include <QTest>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppClientExtension.h>
#include <qxmpp/QXmppOutgoingClient.h>
#include <qxmpp/QXmppPresence.h>
#include <qxmpp/QXmppRosterManager.h>

#include "TestService.h"

namespace {
// Records script requests without answering them. A test that wants to reply sends its own IQ
// through sendRaw, with the recorded id and sender.
class ScriptRecorder : public QXmppClientExtension {
public:
    explicit ScriptRecorder(QList<TestPeer::Received>* into)
        : m_into(into) {}
    bool handleStanza(const QDomElement& stanza) override {
        if (stanza.tagName() != QLatin1String("iq"))
            return false;
        const QDomElement query = stanza.firstChildElement(QStringLiteral("query"));
        if (query.isNull() || query.namespaceURI() != QLatin1String("velmo:script"))
            return false;
        m_into->append({stanza.attribute(QStringLiteral("from")), stanza.attribute(QStringLiteral("id")),
                        query.attribute(QStringLiteral("language")), query.text()});
        // Marks the request as handled; otherwise QXmpp would turn it down with an error of its
        // own.
        return true;
    }

private:
    QList<TestPeer::Received>* m_into;
};

// The reports of a site, as a phone takes them.
class ReportRecorder : public QXmppClientExtension {
public:
    explicit ReportRecorder(QList<TestPeer::Report>* into)
        : m_into(into) {}
    bool handleStanza(const QDomElement& stanza) override {
        static const QStringList names = {
            QStringLiteral("site-information"), QStringLiteral("event"),  QStringLiteral("es"),
            QStringLiteral("beacon"),           QStringLiteral("photos"), QStringLiteral("photo"),
            QStringLiteral("recordings")};
        // Only the first child element counts, and it is matched by name, whatever its namespace.
        const QDomElement payload = stanza.firstChildElement();
        if (stanza.tagName() != QLatin1String("iq") ||
            stanza.attribute(QStringLiteral("type")) != QLatin1String("set") || !names.contains(payload.tagName()))
            return false;
        m_into->append({stanza.attribute(QStringLiteral("from")), payload});
        return true;
    }

private:
    QList<TestPeer::Report>* m_into;
};

// The ids of the answers (results and errors) to IQs the peer sent raw, and of the errors alone.
class AnswerRecorder : public QXmppClientExtension {
public:
    AnswerRecorder(QStringList* into, QStringList* errors)
        : m_into(into)
        , m_errors(errors) {}
    bool handleStanza(const QDomElement& stanza) override {
        const QString type = stanza.attribute(QStringLiteral("type"));
        if (stanza.tagName() != QLatin1String("iq") ||
            (type != QLatin1String("result") && type != QLatin1String("error")))
            return false;
        // Noted, not taken: the client's own requests (the roster's, say) still get their answers.
        m_into->append(stanza.attribute(QStringLiteral("id")));
        // An error is in both lists, so an id in `answered` but not in `refused` means a real
        // result.
        if (type == QLatin1String("error"))
            m_errors->append(stanza.attribute(QStringLiteral("id")));
        return false;
    }

private:
    QStringList* m_into;
    QStringList* m_errors;
};
} // namespace

TestPeer::TestPeer(const QString& user, const QString& password, const QString& resource)
    : m_client(new QXmppClient(this))
    , m_user(user)
    , m_password(password)
    , m_resource(resource) {
    m_client->setLogger(nullptr);
    m_client->addExtension(new ScriptRecorder(&received));
    m_client->addExtension(new AnswerRecorder(&answered, &refused));
    m_client->addExtension(new ReportRecorder(&reports));
    connect(m_client, &QXmppClient::presenceReceived, this, [this](const QXmppPresence& presence) {
        if (presence.type() == QXmppPresence::Unavailable)
            left.append(presence.from());
    });
}

TestPeer::~TestPeer() {
    // The client is a child object, deleted by QObject's destructor after the lists above are
    // gone. The session is therefore ended here, while the recorders can still write to them.
    m_client->disconnectFromServer();
}

bool TestPeer::signIn() {
    return signIn(TestService::shared());
}

bool TestPeer::signIn(const TestService& service) {
    QXmppConfiguration configuration;
    configuration.setDomain(service.domain);
    // The domain names the service in the stream and the certificate check; host and port say
    // where to connect, so no DNS lookup is needed.
    configuration.setHost(QStringLiteral("127.0.0.1"));
    configuration.setPort(service.port);
    configuration.setUser(m_user);
    configuration.setPassword(m_password);
    configuration.setResource(m_resource);
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    configuration.setCaCertificates(QSslCertificate::fromPath(service.caFile));
    // A sign-in that fails stays failed, with no new attempt in the background while the test goes
    // on.
    configuration.setAutoReconnectionEnabled(false);
    m_client->connectToServer(configuration);
    auto* roster = m_client->findExtension<QXmppRosterManager>();
    // False when the time runs out, which is also the outcome if the client has no roster manager.
    return QTest::qWaitFor([&] { return m_client->isConnected() && roster && roster->isRosterReceived(); }, 15000);
}

QString TestPeer::jid() const {
    return m_client->configuration().jid();
}

bool TestPeer::roundTrip(const QString& to) {
    // Shared by all peers of the program, so an id is used once (round-trip-1, round-trip-2, ...)
    // and an earlier answer cannot be taken for this one.
    static int trips = 0;
    const QString id = QStringLiteral("round-trip-%1").arg(++trips);
    sendRaw(
        QStringLiteral("<iq type='get' id='%1' to='%2'><query xmlns='jabber:iq:roster'/></iq>").arg(id, to).toUtf8());
    return QTest::qWaitFor([&] { return answered.contains(id); }, 15000);
}

void TestPeer::sendRaw(const QByteArray& stanza) {
    // Writes to the client's stream object directly, so the bytes go out as given, with no check
    // or escaping. Without a stream the stanza is dropped silently.
    if (auto* stream = m_client->findChild<QXmppOutgoingClient*>())
        stream->sendData(stanza);
}

QList<TestPeer::Report> TestPeer::reportsNamed(const QString& name) const {
    QList<Report> result;
    for (const Report& report : reports)
        if (report.payload.tagName() == name)
            result.append(report);
    return result;
}
