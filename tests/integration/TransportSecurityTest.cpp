// What the phone refuses on the way to the service: certificates that do not prove the service,
// a connection stripped of its STARTTLS offer, roster pushes from anyone but our own account's
// server, and site reports from outside the roster.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "SignInFixture.h"
#include "StartTlsEndpoint.h"
#include "StartTlsStrippingProxy.h"
#include "TestPeer.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

namespace {
// The status a refused connection ends in. Tests wait for it before they check what was not sent.
const QString unableToConnect = QStringLiteral("Unable to connect to service.");

// The certificates of scripts/make-test-certificates, made once per test program.
QString certificateFolder(const QString& domain) {
    // Both are static: the folder lasts until the program ends, and the script runs on the first
    // call alone, so the first domain decides for all later calls. A failure is remembered too and
    // gives an empty path each time.
    static QTemporaryDir folder;
    static const bool made = [&] {
        QProcess maker;
        maker.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/make-test-certificates"), {folder.path(), domain});
        return maker.waitForFinished(60000) && maker.exitCode() == 0;
    }();
    return made ? folder.path() : QString();
}

// What a password looks like on the wire in SASL PLAIN and in the clear.
QList<QByteArray> passwordForms() {
    const QByteArray password = TestService::phonePassword;
    // The PLAIN message is an empty identity, a NUL, the user, a NUL and the password. The
    // explicit length 1 keeps the NUL, which a plain string literal would lose. Base64 depends on
    // the position of each byte, so the whole message is encoded and not the password alone: here
    // 1 + 5 + 1 + 17 = 24 bytes, or 32 characters.
    const QByteArray plain = QByteArray("\0", 1) + TestService::phoneUser + QByteArray("\0", 1) + password;
    return {password, plain.toBase64()};
}

// Fails on any SASL login, whatever its mechanism, and on the password in either form. EXPECT lets
// all of them be reported in one run.
void expectNothingSecretIn(const QByteArray& clearText) {
    EXPECT_FALSE(clearText.contains("<auth")) << clearText.constData();
    for (const QByteArray& form : passwordForms())
        EXPECT_FALSE(clearText.contains(form)) << clearText.constData();
}

// The name is the stem of the case's .pem and .key files and, with its dashes replaced, part of
// the test's name.
struct CertificateCase {
    const char* name;
    bool accepted;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; without
// it a failure would print the case as raw bytes.
void PrintTo(const CertificateCase& check, std::ostream* out) {
    *out << check.name;
}

// The fixture already brings the test base class, so the parameter comes from WithParamInterface
// and not from TestWithParam, which would bring a second one.
class CertificateTest : public SignInFixture, public ::testing::WithParamInterface<CertificateCase> {};

class TransportSecurityTest : public SignInFixture {
protected:
    // Signs the phone in to the fixture's service and waits for its roster.
    void signIn() {
        storeAccount(QString::fromLatin1(TestService::phonePassword));
        manager->go();
        const QString home = QStringLiteral("%1@%2").arg(QLatin1String(TestService::homeUser), service.domain);
        // The home account stands for the roster's arrival: an empty roster would look the same as
        // one not yet received.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isRosterContact(home); }, 15000));
    }
};
} // namespace

// Each case runs the same sign-in against an endpoint that presents that case's certificate. The
// accepted one shows that the setup can get as far as a login, without which the refusals would
// prove little.
TEST_P(CertificateTest, OnlyTheServicesOwnCertificateIsAccepted) {
    const CertificateCase& check = GetParam();
    const QString folder = certificateFolder(service.domain);
    ASSERT_FALSE(folder.isEmpty()) << "scripts/make-test-certificates failed";
    const QString base = folder + QLatin1Char('/') + QLatin1String(check.name);
    QFile keyFile(base + QStringLiteral(".key"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    StartTlsEndpoint endpoint(service.domain, QSslCertificate::fromPath(base + QStringLiteral(".pem")),
                              QSslKey(keyFile.readAll(), QSsl::Rsa));
    ASSERT_TRUE(endpoint.isListening());

    // The phone gets the same ca.pem in every case, so the certificate presented is what makes the
    // outcome differ.
    useEndpoint(endpoint.serverPort(), folder + QStringLiteral("/ca.pem"));
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    if (check.accepted) {
        // The control: with a sound certificate the client goes on to log in to the endpoint.
        EXPECT_TRUE(QTest::qWaitFor([&] { return endpoint.overTls().contains("<auth"); }, 15000));
    } else {
        // Waiting comes first: that nothing was sent means something only once the phone has given
        // up.
        ASSERT_TRUE(waitForStatus(unableToConnect)) << statuses.join(QLatin1String(" / ")).toStdString();
        EXPECT_FALSE(statuses.contains(QStringLiteral("Authenticating...")));
        EXPECT_EQ(credentialRequests, 0);
        // Checked for refused certificates only, since the accepted case does log in over TLS.
        expectNothingSecretIn(endpoint.overTls());
    }
    // Holds for both outcomes: even an accepted login must not show up before encryption.
    expectNothingSecretIn(endpoint.clearText());
    expectPasswordNeverLogged();
}

INSTANTIATE_TEST_SUITE_P(Matrix, CertificateTest,
                         ::testing::Values(CertificateCase{"good", true}, CertificateCase{"self-signed", false},
                                           CertificateCase{"expired", false}, CertificateCase{"not-yet-valid", false},
                                           CertificateCase{"wrong-name", false}, CertificateCase{"untrusted-ca", false},
                                           CertificateCase{"non-ca-signer", false}),
                         [](const ::testing::TestParamInfo<CertificateCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so "self-signed" becomes "self_signed".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

TEST_F(TransportSecurityTest, StrippedStartTlsOfferIsRefusedWithNothingSentInTheClear) {
    StartTlsStrippingProxy proxy(QStringLiteral("127.0.0.1"), service.port);
    ASSERT_TRUE(proxy.isListening());
    useEndpoint(proxy.serverPort(), service.caFile);
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    ASSERT_TRUE(waitForStatus(unableToConnect)) << statuses.join(QLatin1String(" / ")).toStdString();
    // Shows that the service's features did reach the proxy, so the refusal is not just a
    // connection that failed earlier.
    EXPECT_TRUE(proxy.strippedOffer());
    EXPECT_FALSE(statuses.contains(QStringLiteral("Authenticating...")));
    expectNothingSecretIn(proxy.fromClient());
    expectPasswordNeverLogged();
}

// A roster push is a `set` IQ that a server sends to change a client's roster. Here another
// account sends one in the same form, adding a contact in the Velmo group, and the roster before
// and after is compared.
TEST_F(TransportSecurityTest, RosterPushFromAnotherAccountChangesNothing) {
    signIn();
    const QStringList resources = manager->rosterResources();
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("x"));
    ASSERT_TRUE(stranger.signIn());
    const QString intruder = QStringLiteral("intruder@%1").arg(service.domain);
    stranger.sendRaw(QStringLiteral("<iq type='set' id='push' to='%1'><query xmlns='jabber:iq:roster'>"
                                    "<item jid='%2' subscription='both'><group>Velmo</group></item></query></iq>")
                         .arg(manager->myJid(), intruder)
                         .toUtf8());
    // Either a result or an error will do. Without this wait the roster could look unchanged
    // merely because the push was still on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.answered.contains(QStringLiteral("push")); }, 15000));
    EXPECT_FALSE(manager->isRosterContact(intruder));
    EXPECT_EQ(manager->rosterResources(), resources);
}

// A stranger's presences are none of the phone's business: they neither change the roster nor
// redraw anything, and its questions about the phone's software, clock and features go
// unanswered (QXmpp would tell anyone the operating system and the UTC offset).
TEST_F(TransportSecurityTest, StrangersPresencesAndQueriesAreIgnored) {
    signIn();
    const QStringList resources = manager->rosterResources();
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("x"));
    ASSERT_TRUE(stranger.signIn());
    int updates = 0;
    // Added after the phone's own sign-in, so that updates from that are not counted.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::xmppUpdated,
                                                    [&](const NotificationCenter::Notification&) { ++updates; });
    // Each presence carries a different status, 0 to 19, so none is a mere repeat of the one
    // before.
    for (int i = 0; i < 20; ++i)
        stranger.sendRaw(
            QStringLiteral("<presence to='%1'><status>%2</status></presence>").arg(manager->myJid()).arg(i).toUtf8());
    // The namespace doubles as the IQ's id, which ties an answer to its question in the check
    // below.
    for (const char* query : {"jabber:iq:version", "urn:xmpp:time", "http://jabber.org/protocol/disco#info"})
        stranger.sendRaw(QStringLiteral("<iq type='get' id='%1' to='%2'><query xmlns='%1'/></iq>")
                             .arg(QString::fromLatin1(query), manager->myJid())
                             .toUtf8());
    // The presences and queries went out before this request, so they have been handled once it is
    // answered; zero updates then means they were ignored and not late.
    ASSERT_TRUE(stranger.roundTrip(manager->myJid()));
    // The observer refers to the local counter, so it has to go before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(manager->rosterResources(), resources);
    // Silence and an error both pass. The check fails only for an id that was answered and is not
    // among the refused, which is a real result.
    for (const char* query : {"jabber:iq:version", "urn:xmpp:time", "http://jabber.org/protocol/disco#info"})
        EXPECT_FALSE(stranger.answered.contains(QString::fromLatin1(query)) &&
                     !stranger.refused.contains(QString::fromLatin1(query)))
            << query << " was answered";
}

// The report has the form a site's own would have, a `set` IQ with site-information and one
// device, so the sender's absence from the roster is what should keep it out.
TEST_F(TransportSecurityTest, SiteReportFromOutsideTheRosterChangesNothing) {
    signIn();
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("site"));
    ASSERT_TRUE(stranger.signIn());
    stranger.sendRaw(QStringLiteral("<iq type='set' id='report' to='%1'><site-information name='Elsewhere'>"
                                    "<ds><d i='x1' n='Planted Lamp' t='Lamp'/></ds></site-information></iq>")
                         .arg(manager->myJid())
                         .toUtf8());
    ASSERT_TRUE(stranger.roundTrip(manager->myJid()));
    ApplicationModel* model = ApplicationModel::sharedModel();
    // No site signs in during this test, so both lists must be empty: a single entry would have
    // come from the stranger.
    EXPECT_TRUE(model->connectedSites().isEmpty());
    EXPECT_TRUE(model->allDevices().isEmpty());
}
