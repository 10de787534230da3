/*
 * Feeds site reports as raw XML through a fake client into the shared connection manager, then
 * checks what reached the shared model, the routing table, the log and the settings. Most tests
 * inject a home's report first and then a second message, whose sender decides what may change.
 * Ownership goes by account, the address without its resource, while routes keep the full address.
 * Manager and model are process-wide, so tests that act out several runs reset the model, clear
 * the routes and reload the settings between them. The last tests compare the event date parser
 * with ICU.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "link/ReportProcessor.h"
#include "link/XMPPManager.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/FavoritesManager.h"
#include "model/Thermostat.h"
#include "model/Tivo.h"
#include "platform/DateFormatter.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/FakeXmppClient.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {
// The roster holds this address's account, but not the account of the one below, although both are
// on the same server.
const QString siteJid = QStringLiteral("home@velmo.online/site");
const QString outsiderJid = QStringLiteral("stranger@velmo.online/site");
// Another home of the roster: its site may report and send only for its own objects.
const QString cabinJid = QStringLiteral("cabin@velmo.online/site");

// Two devices, one snapshot and one trigger, each with its own identifier; the counts in the tests
// below come from these.
const char* homeReport = R"(<iq type="set"><site-information name="Home">
  <ds>
    <d t="Appliance" i="fan-1" n="Porch Fan" lv="1"/>
    <d t="Thermostat" i="thermo-1" n="Living Room" tp="70"/>
  </ds>
  <ss><s i="snap-1" n="Evening"><d i="fan-1"/></s></ss>
  <ts><t i="trig-1" n="Sunset" ty="Time"/></ts>
</site-information></iq>)";
} // namespace

// Installs a fake client whose roster holds two homes, and counts the notifications that the
// reports cause. Tests speak through inject() or injectPayload() and read the result from
// manager() and model().
class SiteReports : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // Dropping the manager left by an earlier test makes the manager() call below build a new
        // one, with no routes and no client from before.
        XMPPManager::resetSharedForTesting();
        auto client = std::make_unique<FakeXmppClient>();
        client->jid = QStringLiteral("alice@velmo.online/phone");
        // Each entry pairs an account with the full addresses under which it is available at
        // present.
        client->rosterContacts = {{QStringLiteral("home@velmo.online"), {siteJid}},
                                  {QStringLiteral("cabin@velmo.online"), {cabinJid}}};
        // The plain pointer is taken before the move, since client is empty afterwards. The
        // manager owns the object from then on, and the pointer serves until the manager is reset
        // in TearDown().
        m_client = client.get();
        manager()->installClient(std::move(client));
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                        [this](const auto&) { ++modelUpdates; });
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::xmppUpdated,
                                                        [this](const auto&) { ++xmppUpdates; });
    }
    void TearDown() override {
        // The observers capture this and change its counters, so they are removed first, before
        // the manager goes and before the fixture itself is destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        XMPPManager::resetSharedForTesting();
        TestEnvironment::TearDown();
    }

    XMPPManager* manager() { return XMPPManager::sharedManager(); }
    ApplicationModel* model() { return ApplicationModel::sharedModel(); }
    // Takes a whole stanza, whereas injectPayload() takes the inner element and wraps it in an iq
    // of type "set". Both speak as the home's site unless told otherwise.
    void inject(const QByteArray& iq, const QString& from = siteJid) { m_client->injectIq(iq, from); }
    void injectPayload(const QByteArray& payload, const QString& from = siteJid) {
        inject("<iq type=\"set\">" + payload + "</iq>", from);
    }

    // Counted from the start of the test, so checks that a later message posts nothing compare
    // with an earlier value.
    int modelUpdates = 0;
    int xmppUpdates = 0;

private:
    FakeXmppClient* m_client = nullptr;
};

TEST_F(SiteReports, SiteInformationRegistersTheSiteOnce) {
    // Switched on beforehand, so that finding it off afterwards shows that the report turned it
    // off.
    NetworkActivityIndicator::shared()->setVisible(true);
    inject(homeReport);
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
    EXPECT_EQ(model()->allDevices().size(), 2);
    EXPECT_EQ(model()->allSnapshots().size(), 1);
    // The trigger may be listed as a favourite or under its type; the sum of 1 accepts either
    // place but not both.
    EXPECT_EQ(model()->favoriteTriggers().size() + model()->triggersForType(QStringLiteral("Time")).size(), 1);
    ASSERT_EQ(model()->connectedSites().size(), 1);
    EXPECT_EQ(model()->connectedSites()[0]->name(), "Home");
    EXPECT_EQ(modelUpdates, 4);
    EXPECT_EQ(xmppUpdates, 1);
    EXPECT_EQ(manager()->connectionStatus(), "Connected to Velmo Online.");
    EXPECT_EQ(manager()->statusDetails(), QStringLiteral("Ready for use..."));
    for (const char* identifier : {"fan-1", "thermo-1", "snap-1", "trig-1"})
        EXPECT_EQ(manager()->siteJidMap().value(QString::fromUtf8(identifier)), siteJid) << identifier;
    EXPECT_EQ(model()->deviceForIdentifier(QStringLiteral("fan-1"))->site(), "Home");
    EXPECT_EQ(model()->allSnapshots()[0]->site(), "Home");
    EXPECT_EQ(model()->triggersAtSite(QStringLiteral("Home")).size(), 1);

    // The same text from the same address: the objects, the site and both notification counts must
    // stay as they were.
    inject(homeReport);
    EXPECT_EQ(model()->allDevices().size(), 2) << "a second identical report changes nothing";
    EXPECT_EQ(model()->connectedSites().size(), 1);
    EXPECT_EQ(modelUpdates, 4);
    EXPECT_EQ(xmppUpdates, 1);
}

TEST_F(SiteReports, ReportsFromOutsideTheRosterAreIgnored) {
    NetworkActivityIndicator::shared()->setVisible(true);
    inject(homeReport, outsiderJid);
    // Here the home's account is merely the beginning of the sender's, and in the next address it
    // appears only as the resource. A comparison by prefix or by substring would let one of them
    // through.
    inject(homeReport, QStringLiteral("home@velmo.online.evil/site"));
    inject(homeReport, QStringLiteral("velmo.online/home@velmo.online"));
    EXPECT_TRUE(model()->allDevices().isEmpty());
    EXPECT_TRUE(manager()->siteJidMap().isEmpty());
    EXPECT_EQ(modelUpdates, 0);
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible()) << "turned off on every path";

    // Any resource of a roster contact may report, even one the roster does not list as available.
    inject(homeReport, QStringLiteral("home@velmo.online/other"));
    EXPECT_EQ(model()->allDevices().size(), 2);
}

// Covers, in turn, an iq without a payload, an unknown element, a known name in the wrong case,
// event lists and events with a missing or unknown device, and a null message. None may add an
// object or post an update.
TEST_F(SiteReports, UnknownPayloadsAndMissingPartsAreIgnored) {
    inject("<iq type=\"result\"/>");
    injectPayload("<unknown name=\"Home\"/>");
    injectPayload("<Site-Information name=\"Home\"/>");
    injectPayload("<es><e t=\"device\" v=\"1\"/></es>");
    injectPayload("<es d=\"nobody\"><e t=\"device\" v=\"1\"/></es>");
    injectPayload("<event t=\"device\" v=\"1\"/>");
    injectPayload("<event s=\"nobody\" t=\"device\" v=\"1\"/>");
    manager()->processMessageFrom(nullptr, siteJid);
    EXPECT_TRUE(model()->allDevices().isEmpty());
    EXPECT_TRUE(model()->connectedSites().isEmpty());
    EXPECT_EQ(modelUpdates, 0);
}

TEST_F(SiteReports, NamelessSiteRegistersWithoutSiteNames) {
    injectPayload("<site-information><ds><d i=\"a\" n=\"A\"/></ds><ss><s i=\"s\"/></ss></site-information>");
    ASSERT_EQ(model()->allDevices().size(), 1);
    EXPECT_FALSE(model()->allDevices()[0]->hasSite());
    EXPECT_FALSE(model()->allSnapshots()[0]->hasSite());
    ASSERT_EQ(model()->connectedSites().size(), 1);
    // A missing name attribute is kept as a null string, not replaced by a made-up name.
    EXPECT_TRUE(model()->connectedSites()[0]->name().isNull());
    // The route does not depend on the site's name; it is the sender's address, which is known
    // even here.
    EXPECT_EQ(manager()->siteJidMap().value(QStringLiteral("a")), siteJid);
}

TEST_F(SiteReports, ElementsAreReadInDocumentOrderAcrossLists) {
    // Both ds lists are read. Left out are the d inside the unknown x, the s inside a ds and the d
    // inside the ss, since an element counts only in the list meant for its kind.
    injectPayload("<site-information name=\"Home\"><ds><d i=\"1\" n=\"B\"/></ds><x><d i=\"9\"/></x>"
                  "<ds><d i=\"2\" n=\"A\"/><s i=\"8\"/></ds><ss><d i=\"7\"/></ss></site-information>");
    EXPECT_EQ(model()->devicesForIdentifier(QStringLiteral("9")).size(), 0);
    EXPECT_EQ(model()->allSnapshots().size(), 0);
    ASSERT_EQ(model()->allDevices().size(), 2);
    EXPECT_EQ(model()->favoriteDevices().size(), 0);
    EXPECT_EQ(model()->deviceForIdentifier(QStringLiteral("1"))->name(), "B");
    EXPECT_FALSE(manager()->siteJidMap().contains(QStringLiteral("9")));
}

TEST_F(SiteReports, EventListGoesToTheFirstDeviceInDateOrder) {
    using ModelFixtures::at;
    // The clock is held at 23:00, later than the three events, so the readings do not depend on
    // the day the test is run.
    model()->historyDays().setClockForTesting([] { return at("23:00"); });
    // Two devices of one report share an identifier. The event list must go to the first of them,
    // unlike a single event, which reaches both.
    injectPayload("<site-information name=\"Home\"><ds><d t=\"Appliance\" i=\"x\" n=\"First\"/>"
                  "<d t=\"Appliance\" i=\"x\" n=\"Second\"/></ds></site-information>");
    // The events arrive as 10:00, 09:00 and 11:00 and must be held as 09:00, 10:00 and 11:00.
    // GMT-08:00 is the same offset as PST, so the mixed zones do not disturb the order.
    injectPayload("<es d=\"x\">"
                  "<e t=\"device\" v=\"255\" s=\"other\" dt=\"2026-12-14 10:00.00PST\"/>"
                  "<e t=\"device\" v=\"0\" dt=\"2026-12-14 09:00.00GMT-08:00\"/>"
                  "<e t=\"device\" v=\"0\" s=\"other\" dt=\"2026-12-14 11:00.00PST\"/>"
                  "</es>");
    const auto devices = model()->devicesForIdentifier(QStringLiteral("x"));
    ASSERT_EQ(devices.size(), 2);
    const auto& readings = devices[0]->readings();
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_TRUE(devices[1]->storedEvents().isEmpty());
    EXPECT_TRUE(devices[1]->readings().empty());
    const QList<std::pair<QDateTime, float>> expected{{at("09:00"), 0}, {at("10:00"), 255}, {at("11:00"), 0}};
    // Times are compared in milliseconds since the epoch, the form in which a reading stores them.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(readings[std::size_t(i)].time, expected[i].first.toMSecsSinceEpoch()) << i;
        EXPECT_EQ(readings[std::size_t(i)].value, expected[i].second) << i;
    }
    // The newest record, as the device keeps it.
    const EventList& events = devices[0]->storedEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(Device::eventDate(events[0]), at("11:00"));
    // The event was sent with s="other"; the identifier of the surrounding list replaces it.
    EXPECT_EQ(events[0].value("s").toString(), "x");
    EXPECT_EQ(events[0].value("dt").toString(), "2026-12-14 11:00.00PST") << "the time text stays as sent";
    // The value 0 of the 11:00 event decides the state, not the 255 of the event sent first.
    EXPECT_EQ(std::dynamic_pointer_cast<Appliance>(devices[0])->description(), "State: Off");
}

TEST_F(SiteReports, EventDatesFollowTheirPatternOrAreLeftOut) {
    // The expected times are local ones, in Pacific time: 13:15:30 at GMT-05:00 is 18:15:30 UTC,
    // which is 10:15:30 PST. The rows without a date have a colon before the seconds, no zone, or
    // no date at all.
    const struct {
        const char* dt;
        QDateTime expected;
    } rows[] = {
        {"2026-12-14 10:15.30PST", QDateTime(QDate(2026, 12, 14), QTime(10, 15, 30))},
        {"2026-07-04 10:15.30PDT", QDateTime(QDate(2026, 7, 4), QTime(10, 15, 30))},
        {"2026-12-14 13:15.30GMT-05:00", QDateTime(QDate(2026, 12, 14), QTime(10, 15, 30))},
        {"2026-12-14 24:00.00PST", QDateTime(QDate(2026, 12, 14), QTime(0, 0))}, // hour 24 is midnight
        {"2026-12-14 00:15.00PST", QDateTime(QDate(2026, 12, 14), QTime(0, 15))},
        {"2026-12-14 10:15:30PST", {}},
        {"2026-12-14 10:15.30", {}},
        {"yesterday", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        // Each element also carries a "date" attribute, which shares its name with the key checked
        // below when dt cannot be read.
        const XmlDocument element =
            XmlDocument::parse(QByteArray("<e t=\"device\" dt=\"") + row.dt + "\" date=\"sent\"/>");
        const EventRecord record = ReportProcessor::eventRecordForElement(element.root());
        EXPECT_EQ(Device::eventDate(record), row.expected) << row.dt;
        // Without a readable dt the record must not pretend to have a time: eventDate() is invalid
        // and the text sent under "date" is still there.
        if (!row.expected.isValid())
            EXPECT_EQ(record.value("date").toString(), "sent") << "no time: the attribute stays as text";
    }
}

TEST_F(SiteReports, EventGoesToEveryDeviceWithItsDictionaryEntries) {
    injectPayload("<site-information name=\"Home\"><ds><d t=\"Thermostat\" i=\"x\" n=\"One\" tp=\"70\"/>"
                  "<d t=\"Appliance\" i=\"x\" n=\"Two\"/><d i=\"y\" n=\"Three\"/></ds></site-information>");
    // The dictionary children are laid over the event's attributes in document order: status goes
    // from Offline to Online, and caller from Bob to Eve. The other element is not a dictionary,
    // so its "a" must not appear.
    injectPayload("<event s=\"x\" t=\"device\" v=\"68.5\" status=\"Offline\" dt=\"2026-12-14 12:00.00PST\">"
                  "<dictionary status=\"Online\" caller=\"Bob\"/><other a=\"b\"/><dictionary caller=\"Eve\"/>"
                  "</event>");
    const auto devices = model()->devicesForIdentifier(QStringLiteral("x"));
    ASSERT_EQ(devices.size(), 2);
    for (const auto& device : devices) {
        ASSERT_EQ(device->storedEvents().size(), 1) << device->name().toStdString();
        const EventRecord& event = device->storedEvents()[0];
        EXPECT_EQ(event.value("status").toString(), "Online");
        EXPECT_EQ(event.value("caller").toString(), "Eve");
        EXPECT_EQ(event.value("s").toString(), "x");
        EXPECT_FALSE(event.contains("a"));
        EXPECT_EQ(Device::eventDate(event), QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    }
    // The same v of 68.5 becomes a temperature in one device and a level in the other, each by its
    // own type.
    EXPECT_EQ(std::dynamic_pointer_cast<Thermostat>(devices[0])->temperature().toDouble(), 68.5);
    EXPECT_EQ(std::dynamic_pointer_cast<Appliance>(devices[1])->level().toDouble(), 68.5);
    EXPECT_TRUE(devices[0]->storedEvents()[0].value("value").isNull()) << "one device's copy stays its own";
    EXPECT_TRUE(model()->deviceForIdentifier(QStringLiteral("y"))->storedEvents().isEmpty());
}

TEST_F(SiteReports, HostilePayloadsAreHandledWithoutHarm) {
    // One mebibyte of text, used as name, identifier, level and date, to show that long values
    // neither stop the report nor get cut.
    const QByteArray huge(1 << 20, 'A');
    injectPayload("<site-information name=\"" + huge + "\"><ds><d t=\"Lamp\" i=\"" + huge + "\" n=\"" + huge +
                  "\" lv=\"" + huge + "\" l=\"" + huge + "\"/></ds></site-information>");
    ASSERT_EQ(model()->allDevices().size(), 1);
    EXPECT_EQ(model()->allDevices()[0]->name().size(), huge.size());

    // The device sits under 200 nested lists. It must not be found, since it is not a direct child
    // of a list that belongs to the site.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<ds>";
    deep += "<d i=\"deep\"/>";
    for (int i = 0; i < 200; ++i)
        deep += "</ds>";
    injectPayload("<site-information name=\"Deep\">" + deep + "</site-information>");
    EXPECT_FALSE(model()->deviceForIdentifier(QStringLiteral("deep")));

    // The number 1e999999 is too large for a floating-point value and becomes infinity, which the
    // description shows as "inf%".
    injectPayload("<es d=\"" + huge + "\"><e/><e dt=\"" + huge + "\" v=\"1e999999\" t=\"device\"/></es>");
    // Both undated: the later one is held as the newest, and neither draws.
    EXPECT_EQ(model()->allDevices()[0]->storedEvents().size(), 1);
    EXPECT_TRUE(model()->allDevices()[0]->readings().empty());
    EXPECT_EQ(model()->allDevices()[0]->description(), "Current Level: inf%");
}

// A camera takes in only the photos its lists named: a photo no one asked for is dropped before it
// is decoded, and nothing of it reaches the disk.
TEST_F(SiteReports, PhotosNoOneAskedForAreNotTakenIn) {
    inject(R"(<iq type="set"><site-information name="Home"><ds><d t="Camera" i="cam-1" n="Porch"/></ds>)"
           R"(</site-information></iq>)");
    const auto camera = std::dynamic_pointer_cast<Camera>(model()->deviceForIdentifier(QStringLiteral("cam-1")));
    // The cast gives null for a device of another type, so a wrong type ends the test here instead
    // of at the first use of camera.
    ASSERT_TRUE(camera);
    // A real picture, so that a refusal can come only from the missing list entry and not from
    // data that does not decode.
    const QByteArray jpeg = ModelFixtures::jpeg(8, 6).toBase64();
    // Builds the same photo under a chosen id, which makes the id the one difference between the
    // messages below.
    const auto photo = [&](const char* id) -> QByteArray {
        return "<photo camera=\"cam-1\" id=\"" + QByteArray(id) + "\" date=\"2010-06-01 20:00:00 PDT\">" + jpeg +
               "</photo>";
    };
    injectPayload(photo("unasked"));
    EXPECT_TRUE(camera->storedPhotos().isEmpty());
    EXPECT_FALSE(QFile::exists(camera->imageFilePath(QStringLiteral("unasked"))));

    // The list makes "listed" expected. The unasked photo is then sent once more, to show that
    // having a list does not open the camera to other ids.
    injectPayload(R"(<photos camera="cam-1"><photo id="listed"/></photos>)");
    injectPayload(photo("listed"));
    injectPayload(photo("unasked"));
    ASSERT_EQ(camera->storedPhotos().size(), 1);
    EXPECT_EQ(camera->storedPhotos().first().value(QStringLiteral("id")).toString(), QStringLiteral("listed"));
    EXPECT_TRUE(camera->isCached(QStringLiteral("listed")));
    EXPECT_FALSE(QFile::exists(camera->imageFilePath(QStringLiteral("unasked"))));
}

// A site whose service restarted comes back under a new resource of its account: what it reports
// routes there from now on (the old resource is gone), and nothing is added a second time.
TEST_F(SiteReports, KnownSiteUnderANewResourceOfItsAccountTakesItsRoutesOver) {
    const QString restarted = QStringLiteral("home@velmo.online/second");
    inject(homeReport);
    // Taken after the first report, so the comparison below sees only what the restarted site
    // causes.
    const int updates = modelUpdates;
    // Names fan-1 with another name, a new device and snap-1, but not thermo-1. So fan-1 and
    // snap-1 change their route, the name stays "Porch Fan", new-1 gets neither object nor route,
    // and thermo-1 keeps the old address.
    injectPayload(R"(<site-information name="Home"><ds><d t="Appliance" i="fan-1" n="Renamed"/>)"
                  R"(<d i="new-1" n="New"/></ds><ss><s i="snap-1"/></ss></site-information>)",
                  restarted);
    EXPECT_EQ(model()->allDevices().size(), 2);
    EXPECT_EQ(model()->deviceForIdentifier(QStringLiteral("fan-1"))->name(), "Porch Fan");
    EXPECT_EQ(model()->allSnapshots().size(), 1);
    EXPECT_EQ(model()->connectedSites().size(), 1);
    EXPECT_EQ(model()->connectedSites()[0]->jid(), restarted);
    EXPECT_EQ(modelUpdates, updates);
    EXPECT_EQ(xmppUpdates, 1);
    // Bound by reference, so the checks after the cabin's report read the routes as they are then.
    const QHash<QString, QString>& routes = manager()->siteJidMap();
    EXPECT_EQ(routes.value(QStringLiteral("fan-1")), restarted);
    EXPECT_EQ(routes.value(QStringLiteral("snap-1")), restarted);
    EXPECT_EQ(routes.value(QStringLiteral("thermo-1")), siteJid) << "not in the new report";
    EXPECT_FALSE(routes.contains(QStringLiteral("new-1"))) << "its object was not added";

    // Another account's site of the same name takes nothing over.
    inject(homeReport, cabinJid);
    EXPECT_EQ(routes.value(QStringLiteral("fan-1")), restarted);
    EXPECT_EQ(model()->connectedSites()[0]->jid(), restarted);
}

namespace {
// The home another account's site tries to speak for.
const char* ownedHome = R"(<iq type="set"><site-information name="Home"><ds>
    <d t="Lock" i="lock-1" n="Back Door Lock" lv="1"/>
    <d t="Thermostat" i="thermo-1" n="Living Room" tp="70"/>
    <d t="Camera" i="cam-1" n="Porch Camera"/>
    <d t="TiVo Digital Video Recorder" i="tivo-1" n="Den"/>
  </ds><ss><s i="snap-1" n="Evening"/></ss><ts><t i="trig-1" n="Sunset" ty="Time"/></ts>
</site-information></iq>)";

// The home's account under another resource, as after a restart; the address below belongs to
// another account of the same roster.
const char* sameAccount = "home@velmo.online/restarted";
const char* otherAccount = "cabin@velmo.online/site";

// Gives an empty string for an identifier without a route, which differs from the sender addresses
// used here.
QString routeOf(const char* identifier) {
    return XMPPManager::sharedManager()->siteJidMap().value(QString::fromLatin1(identifier));
}
// Gives null for an unknown identifier. The callers below use the result at once, so the home's
// report must have been injected before.
std::shared_ptr<Device> ownedDevice(const char* identifier) {
    return ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier));
}
} // namespace

// One message about an object of the home, together with the way to tell whether it had an effect.
// The probe is a plain function pointer, so the lambdas in the table cannot capture anything; that
// is why they use the free functions above and not the fixture's methods.
struct OwnershipClaim {
    const char* name;
    const char* from;
    const char* payload;
    bool heard; // whether the sender speaks for the object afterwards
    // Gets the sender's address because the route probes compare with it; the probes that look at
    // a device's contents ignore it.
    bool (*speaksFor)(const QString& from);
    // A report of the owner first (a camera takes in only photos a list named).
    const char* ownerFirst = nullptr;
};

// GoogleTest finds this function through the type's namespace and prints the claim's name. Without
// it, a failure would show the bytes of the struct, which are mostly pointers.
void PrintTo(const OwnershipClaim& claim, std::ostream* out) {
    *out << claim.name;
}

class SiteOwnership : public SiteReports, public ::testing::WithParamInterface<OwnershipClaim> {};

// An identifier belongs to the account of the site that reported it first: another account's
// report or event for it changes nothing, while a new resource of the same account (a site back
// after a restart) is heard. No claim ever adds a second object under an identifier.
TEST_P(SiteOwnership, OnlyTheOwnersAccountSpeaksForAnIdentifier) {
    const auto& claim = GetParam();
    // The home reports first and so becomes the owner; each claim below is judged against that.
    inject(ownedHome);
    if (claim.ownerFirst)
        injectPayload(claim.ownerFirst);
    const QString from = QString::fromLatin1(claim.from);
    injectPayload(claim.payload, from);

    EXPECT_EQ(claim.speaksFor(from), claim.heard);
    // These checks hold for each claim, heard or not: even a report from the same account neither
    // adds an object nor renames one that is there.
    const auto locks = model()->devicesForIdentifier(QStringLiteral("lock-1"));
    ASSERT_EQ(locks.size(), 1) << "no second object";
    EXPECT_EQ(locks[0]->name(), "Back Door Lock");
    EXPECT_EQ(locks[0]->site(), "Home");
    ASSERT_EQ(model()->allSnapshots().size(), 1);
    EXPECT_EQ(model()->allSnapshots()[0]->name(), "Evening");
    ASSERT_EQ(model()->allTriggers().size(), 1);
    EXPECT_EQ(model()->allTriggers()[0]->name(), "Sunset");
    // After a refused claim the routes must be exactly the home's first address. After a heard one
    // some may lead to the restarted resource and others still to the old one, so only the account
    // is compared.
    for (const char* identifier : {"lock-1", "thermo-1", "cam-1", "tivo-1", "snap-1", "trig-1"}) {
        if (!claim.heard)
            EXPECT_EQ(routeOf(identifier), siteJid) << identifier;
        else
            EXPECT_EQ(ReportProcessor::bareJid(routeOf(identifier)), "home@velmo.online") << identifier;
    }
}

// Events, lists, photos and recordings come in pairs that send the same payload from two accounts,
// so the sender alone explains the different result. The three refused site reports face one
// report of the same account that names all three objects.
INSTANTIATE_TEST_SUITE_P(
    Claims, SiteOwnership,
    ::testing::Values(
        OwnershipClaim{"DeviceFromAnotherAccount", otherAccount,
                       R"(<site-information name="Cabin"><ds><d t="Lock" i="lock-1" n="Planted" lv="0"/>)"
                       R"(</ds></site-information>)",
                       false, [](const QString& from) { return routeOf("lock-1") == from; }},
        OwnershipClaim{"SnapshotFromAnotherAccount", otherAccount,
                       R"(<site-information name="Cabin"><ss><s i="snap-1" n="Planted"/></ss></site-information>)",
                       false, [](const QString& from) { return routeOf("snap-1") == from; }},
        OwnershipClaim{"TriggerFromAnotherAccount", otherAccount,
                       R"(<site-information name="Cabin"><ts><t i="trig-1" n="Planted"/></ts></site-information>)",
                       false, [](const QString& from) { return routeOf("trig-1") == from; }},
        OwnershipClaim{"RestartedSiteOfTheSameAccount", sameAccount,
                       R"(<site-information name="Home"><ds><d t="Lock" i="lock-1" n="Back Door Lock"/>)"
                       R"(</ds><ss><s i="snap-1"/></ss><ts><t i="trig-1"/></ts></site-information>)",
                       true,
                       [](const QString& from) {
                           // All three routes must have moved; one left at the old address would
                           // make the claim count as not heard.
                           return routeOf("lock-1") == from && routeOf("snap-1") == from && routeOf("trig-1") == from;
                       }},
        OwnershipClaim{"EventFromAnotherAccount", otherAccount,
                       R"(<event s="lock-1" t="device" v="0" lv="0" dt="2026-12-14 12:00.00PST"/>)", false,
                       [](const QString&) { return !ownedDevice("lock-1")->storedEvents().isEmpty(); }},
        OwnershipClaim{"EventFromTheSameAccount", sameAccount,
                       R"(<event s="lock-1" t="device" v="0" lv="0" dt="2026-12-14 12:00.00PST"/>)", true,
                       [](const QString&) { return !ownedDevice("lock-1")->storedEvents().isEmpty(); }},
        OwnershipClaim{"EventListFromAnotherAccount", otherAccount,
                       R"(<es d="thermo-1"><e t="device" v="90" dt="2026-12-14 12:00.00PST"/></es>)", false,
                       [](const QString&) { return !ownedDevice("thermo-1")->storedEvents().isEmpty(); }},
        OwnershipClaim{"EventListFromTheSameAccount", sameAccount,
                       R"(<es d="thermo-1"><e t="device" v="90" dt="2026-12-14 12:00.00PST"/></es>)", true,
                       [](const QString&) { return !ownedDevice("thermo-1")->storedEvents().isEmpty(); }},
        OwnershipClaim{"PhotoListFromAnotherAccount", otherAccount,
                       R"(<photos camera="cam-1"><photo id="planted"/></photos>)", false,
                       [](const QString&) {
                           // The list names a photo that the camera then waits for, so the effect
                           // shows in its pending photos, not in its stored ones.
                           const auto& pending =
                               std::dynamic_pointer_cast<Camera>(ownedDevice("cam-1"))->pendingPhotos();
                           // Testing pending before the arrow lets a camera that waits for nothing
                           // answer false instead of being read through an empty value.
                           return pending && pending->contains(QStringLiteral("planted"));
                       }},
        OwnershipClaim{"PhotoListFromTheSameAccount", sameAccount,
                       R"(<photos camera="cam-1"><photo id="planted"/></photos>)", true,
                       [](const QString&) {
                           const auto& pending =
                               std::dynamic_pointer_cast<Camera>(ownedDevice("cam-1"))->pendingPhotos();
                           return pending && pending->contains(QStringLiteral("planted"));
                       }},
        OwnershipClaim{"PhotoFromAnotherAccount", otherAccount,
                       R"(<photo camera="cam-1" id="planted" date="2010-06-01 20:00:00 PDT">QUJD</photo>)", false,
                       [](const QString&) {
                           // The owner's own list has already named this photo through ownerFirst.
                           // The refusal therefore comes from the sender's account and not from a
                           // photo no one asked for.
                           return !std::dynamic_pointer_cast<Camera>(ownedDevice("cam-1"))->storedPhotos().isEmpty();
                       },
                       R"(<photos camera="cam-1"><photo id="planted"/></photos>)"},
        OwnershipClaim{"PhotoFromTheSameAccount", sameAccount,
                       R"(<photo camera="cam-1" id="planted" date="2010-06-01 20:00:00 PDT">QUJD</photo>)", true,
                       [](const QString&) {
                           return !std::dynamic_pointer_cast<Camera>(ownedDevice("cam-1"))->storedPhotos().isEmpty();
                       },
                       R"(<photos camera="cam-1"><photo id="planted"/></photos>)"},
        OwnershipClaim{
            "RecordingsFromAnotherAccount", otherAccount,
            R"(<recordings recorder="tivo-1"><recording title="Planted"/></recordings>)", false,
            [](const QString&) { return std::dynamic_pointer_cast<Tivo>(ownedDevice("tivo-1"))->showCount() > 0; }},
        OwnershipClaim{
            "RecordingsFromTheSameAccount", sameAccount,
            R"(<recordings recorder="tivo-1"><recording title="Planted"/></recordings>)", true,
            [](const QString&) { return std::dynamic_pointer_cast<Tivo>(ownedDevice("tivo-1"))->showCount() > 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A site of another account keeps what is its own, and the log names both sites once for each
// identifier it tried to speak for, however often it tries.
TEST_F(SiteReports, AnotherAccountsClaimsAreLoggedOncePerIdentifierAndItsOwnObjectsStay) {
    inject(ownedHome);
    // Created after the home has reported, so it collects only what the cabin's messages cause.
    LogRecorder log("velmo.link");
    // In three rounds lock-1 is claimed six times, by a report and by an event in each, and snap-1
    // three times. Two warnings must come of it, one for each identifier.
    for (int round = 0; round < 3; ++round) {
        injectPayload(R"(<site-information name="Cabin"><ds><d t="Lock" i="lock-1" n="Planted"/>)"
                      R"(<d t="Lamp" i="cabin-lamp" n="Cabin Lamp"/></ds><ss><s i="snap-1"/></ss></site-information>)",
                      cabinJid);
        injectPayload(R"(<event s="lock-1" t="device" v="0"/>)", cabinJid);
        injectPayload(R"(<event s="cabin-lamp" t="device" v="255"/>)", cabinJid);
    }
    ASSERT_EQ(log.warnings().size(), 2) << log.warnings().join(u'\n').toStdString();
    // The order is fixed because a report's devices are read before its snapshots, so the line for
    // lock-1 comes first.
    for (const auto& [identifier, line] :
         {std::pair{"lock-1", log.warnings()[0]}, std::pair{"snap-1", log.warnings()[1]}}) {
        EXPECT_TRUE(line.contains(QLatin1String(identifier))) << line.toStdString();
        EXPECT_TRUE(line.contains(cabinJid)) << line.toStdString();
        EXPECT_TRUE(line.contains(siteJid)) << line.toStdString();
    }

    const auto lamp = model()->deviceForIdentifier(QStringLiteral("cabin-lamp"));
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->site(), "Cabin");
    // Its own site's last event is its state.
    ASSERT_EQ(lamp->storedEvents().size(), 1);
    EXPECT_EQ(lamp->storedEvents()[0].value("v").toString(), "255");
    EXPECT_EQ(manager()->siteJidMap().value(QStringLiteral("cabin-lamp")), cabinJid);
    EXPECT_EQ(model()->connectedSites().size(), 2);
    // None of the cabin's three events for the lock was stored, so the one event counted below is
    // the owner's.
    EXPECT_TRUE(model()->deviceForIdentifier(QStringLiteral("lock-1"))->storedEvents().isEmpty());

    // The owner's own events still arrive.
    injectPayload(R"(<event s="lock-1" t="device" v="0"/>)");
    EXPECT_EQ(model()->deviceForIdentifier(QStringLiteral("lock-1"))->storedEvents().size(), 1);
}

// A home is known by its account and name: two accounts of the roster that both call their home
// "Home" (a family's homes), in either order, both register with everything they reported, and
// each site counts only its own objects. Neither hides the other.
TEST_F(SiteReports, HomesOfTheSameNameFromTwoAccountsBothRegister) {
    // A home of the same name with objects of its own. It has a controller, which homeReport
    // lacks, so the network status shows whose devices a site counts.
    const char* cabinHome = R"(<site-information name="Home"><ds>)"
                            R"(<d t="Lamp" i="cabin-lamp" n="Cabin Lamp" lv="0"/>)"
                            R"(<d t="Controller" i="cabin-cm" n="Cabin Controller" lv="255"/></ds>)"
                            R"(<ss><s i="cabin-snap" n="Arrival"/></ss><ts><t i="cabin-trig" n="Frost"/></ts>)"
                            R"(</site-information>)";
    // Run in both orders, since a rule that compares names alone would hide whichever home came
    // second.
    for (const bool cabinFirst : {false, true}) {
        SCOPED_TRACE(cabinFirst ? "the other account first" : "the home's account first");
        // Each pass starts with an empty model and no routes; the manager stays, and with it the
        // fake client and its roster.
        ApplicationModel::resetSharedForTesting();
        manager()->siteJidMap().clear();
        if (cabinFirst)
            injectPayload(cabinHome, cabinJid);
        inject(homeReport);
        if (!cabinFirst)
            injectPayload(cabinHome, cabinJid);

        const SiteList sites = model()->connectedSites();
        ASSERT_EQ(sites.size(), 2);
        EXPECT_EQ(model()->allDevices().size(), 4);
        EXPECT_EQ(model()->allSnapshots().size(), 2);
        EXPECT_EQ(model()->allTriggers().size(), 2);
        for (const auto& site : sites) {
            EXPECT_EQ(site->name(), "Home");
            EXPECT_TRUE(model()->siteNameIsShared(*site));
            if (site->account() == QStringLiteral("home@velmo.online")) {
                EXPECT_EQ(site->jid(), siteJid);
                // Two of the four devices. Counting by the name "Home" would give 4 for both
                // sites.
                EXPECT_EQ(site->deviceCountDescription(), "2 devices");
                // This home reported no controller, so its status is unknown even though the other
                // home of that name shows 100%.
                EXPECT_EQ(site->networkDescription(), "Network Status: Unknown");
            } else {
                EXPECT_EQ(site->account(), QStringLiteral("cabin@velmo.online"));
                EXPECT_EQ(site->deviceCountDescription(), "2 devices");
                // The cabin's controller reported lv="255", the full level, which is shown as
                // 100%.
                EXPECT_EQ(site->networkDescription(), "Network Status: 100%");
            }
        }
        EXPECT_EQ(model()->devicesForSite(QStringLiteral("Home")).size(), 4) << "by name alone: both homes";
        // With the account given as well, the shared name no longer mixes the homes: one snapshot
        // of the two is found.
        EXPECT_EQ(model()->snapshotsAtSite(QStringLiteral("Home"), QStringLiteral("cabin@velmo.online")).size(), 1);
        EXPECT_EQ(model()->triggersAtSite(QStringLiteral("Home"), QStringLiteral("home@velmo.online"))[0]->name(),
                  "Sunset");
        EXPECT_EQ(manager()->siteJidMap().value(QStringLiteral("cabin-lamp")), cabinJid);
        EXPECT_EQ(manager()->siteJidMap().value(QStringLiteral("fan-1")), siteJid);
    }
}

// A resource holds one site: the same resource reporting again under fresh names adds nothing,
// however often, and the log says so once.
TEST_F(SiteReports, AResourceRegistersOneSiteAndItsLaterNamesAreLoggedOnce) {
    inject(homeReport);
    const int updates = modelUpdates;
    LogRecorder log("velmo.link");
    for (int round = 0; round < 3; ++round) {
        // arg() fills both places marked %1, so each round brings a new site name and a new lamp:
        // "Home 0" with lamp-0, then "Home 1" with lamp-1. The fan is one the home already owns.
        injectPayload(QStringLiteral(R"(<site-information name="Home %1"><ds><d t="Lamp" i="lamp-%1" n="Lamp"/>)"
                                     R"(<d t="Appliance" i="fan-1" n="Porch Fan"/></ds></site-information>)")
                          .arg(round)
                          .toUtf8());
    }
    // Leaving the name out is no way round the rule either, and this fourth refused report adds no
    // second warning.
    injectPayload(R"(<site-information><ds><d i="nameless" n="A"/></ds></site-information>)");
    EXPECT_EQ(model()->connectedSites().size(), 1);
    EXPECT_EQ(model()->allDevices().size(), 2);
    EXPECT_EQ(modelUpdates, updates);
    EXPECT_FALSE(manager()->siteJidMap().contains(QStringLiteral("lamp-0")));
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    // The line names the resource that already holds a site, so the log shows which one kept
    // reporting.
    EXPECT_TRUE(log.warnings()[0].contains(siteJid)) << log.warnings()[0].toStdString();

    // Another resource of the account may hold another home.
    injectPayload(R"(<site-information name="Barn"><ds><d t="Lamp" i="barn-lamp" n="Barn"/></ds></site-information>)",
                  QStringLiteral("home@velmo.online/barn"));
    EXPECT_EQ(model()->connectedSites().size(), 2);
}

// A site adds at most maximumObjectsPerSite devices, snapshots and triggers together; the rest of
// its report is left out with one log line.
TEST_F(SiteReports, ASiteAddsNoMoreThanTheCapOfObjects) {
    constexpr int cap = ReportProcessor::maximumObjectsPerSite;
    QByteArray report = "<site-information name=\"Big\"><ds>";
    // Leaves room for two more objects. Devices are read first, then snapshots, then triggers, so
    // s1 and s2 fill the cap, and s3, t1 and t2 are left out.
    for (int i = 0; i < cap - 2; ++i)
        report += "<d i=\"d" + QByteArray::number(i) + "\" n=\"D\"/>";
    report += "</ds><ss><s i=\"s1\"/><s i=\"s2\"/><s i=\"s3\"/></ss><ts><t i=\"t1\"/><t i=\"t2\"/></ts>"
              "</site-information>";
    LogRecorder log("velmo.link");
    injectPayload(report);
    EXPECT_EQ(model()->allDevices().size(), cap - 2);
    EXPECT_EQ(model()->allSnapshots().size(), 2);
    EXPECT_TRUE(model()->allTriggers().isEmpty());
    // An object that was not added gets no route either; a route without its object would lead
    // nowhere in the model.
    EXPECT_FALSE(manager()->siteJidMap().contains(QStringLiteral("s3")));
    EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    // Reaching the cap cuts the report short but does not undo the site's registration.
    EXPECT_EQ(model()->connectedSites().size(), 1);
}

namespace {
// Another account's site reporting the home's identifiers first, as in a later run it might.
const char* squatterHome = R"(<site-information name="Home"><ds>)"
                           R"(<d t="Lock" i="lock-1" n="Back Door Lock" lv="1"/>)"
                           R"(<d t="Camera" i="cam-1" n="Porch Camera"/></ds>)"
                           R"(<ss><s i="snap-1" n="Evening"/></ss></site-information>)";
} // namespace

// Favourite marks and cached photos are kept under the account of the site that reported the
// object: in a later run, another account's site reporting the same identifiers first finds
// neither the marks nor the photos. Cameras make no folder until a photo is written.
TEST_F(SiteReports, MarksAndPhotosStayWithTheirAccountInALaterRun) {
    inject(ownedHome);
    EXPECT_TRUE(QDir(Camera::documentsDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "no folder before a photo";
    // Marks are set on a device and on a snapshot, as the two are looked up separately in the
    // later runs.
    model()->deviceForIdentifier(QStringLiteral("lock-1"))->setFavorite(true);
    model()->allSnapshots()[0]->setFavorite(true);
    const auto camera = std::dynamic_pointer_cast<Camera>(model()->deviceForIdentifier(QStringLiteral("cam-1")));
    // The list has to come before the photo, which would otherwise be dropped as one no one asked
    // for.
    injectPayload(R"(<photos camera="cam-1"><photo id="p1"/></photos>)");
    injectPayload("<photo camera=\"cam-1\" id=\"p1\" date=\"2010-06-01 20:00:00 PDT\">" +
                  ModelFixtures::jpeg(8, 6).toBase64() + "</photo>");
    ASSERT_EQ(camera->storedPhotos().size(), 1);

    // The next run: the other account's site speaks first.
    ApplicationModel::resetSharedForTesting();
    // The routes live in the manager, which is not replaced here, so those of the earlier run have
    // to be cleared by hand.
    manager()->siteJidMap().clear();
    relaunchSettings();
    injectPayload(squatterHome, cabinJid);
    const auto planted = model()->deviceForIdentifier(QStringLiteral("lock-1"));
    ASSERT_TRUE(planted);
    // Shows that the device now belongs to the cabin, so the missing mark is the result of the
    // other account and not of a missing device.
    EXPECT_EQ(planted->siteAccount(), QStringLiteral("cabin@velmo.online"));
    EXPECT_FALSE(planted->favorite());
    EXPECT_FALSE(model()->allSnapshots()[0]->favorite());
    EXPECT_TRUE(model()->favoriteDevices().isEmpty());
    const auto plantedCamera = std::dynamic_pointer_cast<Camera>(model()->deviceForIdentifier(QStringLiteral("cam-1")));
    ASSERT_TRUE(plantedCamera);
    EXPECT_TRUE(plantedCamera->photos().isEmpty());
    EXPECT_FALSE(plantedCamera->isCached(QStringLiteral("p1")));

    // And in the run after, the home's own site finds both again.
    ApplicationModel::resetSharedForTesting();
    manager()->siteJidMap().clear();
    relaunchSettings();
    // The home finds its mark and its photo again, which also shows that the cabin's run in
    // between removed neither.
    inject(ownedHome);
    EXPECT_TRUE(model()->deviceForIdentifier(QStringLiteral("lock-1"))->favorite());
    EXPECT_EQ(model()->favoriteSnapshots().size(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<Camera>(model()->deviceForIdentifier(QStringLiteral("cam-1")))->photos().size(),
              1);
}

// Marks stored before marks named their account are identifiers alone: each is taken over by the
// account whose site first reports the identifier, and from then on stays with it. A mark nothing
// reports stays stored as it was.
TEST_F(SiteReports, MarksStoredWithoutAnAccountGoToTheFirstAccountThatReportsThem) {
    // Writes bare identifiers straight into the settings, before the model is used, as the older
    // form had them. No object of the report is called gone-1.
    SettingsStore::standard()->setStringListForKey(
        {QStringLiteral("lock-1"), QStringLiteral("trig-1"), QStringLiteral("gone-1")}, SettingsKeys::favorites);
    relaunchSettings();
    inject(ownedHome);
    EXPECT_TRUE(model()->deviceForIdentifier(QStringLiteral("lock-1"))->favorite());
    EXPECT_EQ(model()->favoriteTriggers().size(), 1);
    QStringList stored = SettingsStore::standard()->stringListForKey(SettingsKeys::favorites).value_or(QStringList());
    // Sorted so that the comparison does not depend on the order in which the marks were
    // rewritten.
    stored.sort();
    EXPECT_EQ(stored,
              (QStringList{QStringLiteral("gone-1"),
                           FavoritesManager::markOf(QStringLiteral("lock-1"), QStringLiteral("home@velmo.online")),
                           FavoritesManager::markOf(QStringLiteral("trig-1"), QStringLiteral("home@velmo.online"))}));

    // In the next run the stored mark for lock-1 names the home's account, so the cabin, although
    // it reports first this time, no longer gets it.
    ApplicationModel::resetSharedForTesting();
    manager()->siteJidMap().clear();
    relaunchSettings();
    injectPayload(squatterHome, cabinJid);
    EXPECT_FALSE(model()->deviceForIdentifier(QStringLiteral("lock-1"))->favorite());
    EXPECT_TRUE(model()->favoriteDevices().isEmpty());
}

// A report sent twice and the totals expected afterwards. The payloads leave out names, devices or
// other parts, so that no single part can be what marks a site as registered.
struct RepeatedRegistration {
    const char* name;
    const char* payload;
    // A null pointer makes the second report come from siteJid, the sender of the first.
    const char* secondSender; // the same site again unless given
    int sites;                // connected sites after both reports
    int devices;
    int triggers;
};

// Prints the case's name in failure messages instead of the raw bytes of the struct.
void PrintTo(const RepeatedRegistration& registration, std::ostream* out) {
    *out << registration.name;
}

class RepeatedSiteReports : public SiteReports, public ::testing::WithParamInterface<RepeatedRegistration> {};

// Whether a site has registered is decided by the sites the store holds, not by the objects it
// reported: a second environment of the same site adds nothing and lists the site once.
TEST_P(RepeatedSiteReports, SiteRegistersOncePerRunWhateverItReported) {
    const auto& param = GetParam();
    injectPayload(param.payload);
    // Updates from the first report are expected; only what comes after them is compared.
    const int updatesAfterFirst = modelUpdates;
    injectPayload(param.payload, param.secondSender ? QString::fromLatin1(param.secondSender) : siteJid);
    EXPECT_EQ(model()->connectedSites().size(), param.sites);
    EXPECT_EQ(model()->allDevices().size(), param.devices);
    EXPECT_EQ(model()->allTriggers().size(), param.triggers);
    // Where the second report rightly registers another site, it may post updates, so the count is
    // checked only when one site remains.
    if (param.sites == 1)
        EXPECT_EQ(modelUpdates, updatesAfterFirst) << "the second report changes nothing";
}

// A named site is the same one under another resource of its account, giving 1 site and 1 device.
// A nameless site has just its address to go by, so the same change gives 2 sites and 2 devices,
// even though both devices are called "a". The phone is left out, yet its site still registers.
INSTANTIATE_TEST_SUITE_P(
    Sites, RepeatedSiteReports,
    ::testing::Values(
        RepeatedRegistration{"OnlyTriggers",
                             R"(<site-information name="Shed"><ts><t i="t1" n="Door" ty="Time"/>)"
                             R"(<t i="t2" n="Dusk" ty="Time"/></ts></site-information>)",
                             nullptr, 1, 0, 2},
        RepeatedRegistration{"OnlyPhonesLeftOut",
                             R"(<site-information name="Car"><ds><d t="Mobile Device" i="m1" n="Phone"/>)"
                             R"(</ds></site-information>)",
                             nullptr, 1, 0, 0},
        RepeatedRegistration{"Nameless",
                             R"(<site-information><ds><d i="a" n="A"/></ds><ts><t i="t1" n="T"/></ts>)"
                             R"(</site-information>)",
                             nullptr, 1, 1, 1},
        RepeatedRegistration{"EmptyName", R"(<site-information name=""><ds><d i="a" n="A"/></ds></site-information>)",
                             nullptr, 1, 1, 0},
        // Sites without names are told apart by the address they report from.
        RepeatedRegistration{"NamelessFromAnotherAddress",
                             R"(<site-information><ds><d i="a" n="A"/></ds></site-information>)",
                             "home@velmo.online/second", 2, 2, 0},
        RepeatedRegistration{"NamedFromAnotherAddress",
                             R"(<site-information name="Home"><ds><d i="a" n="A"/></ds></site-information>)",
                             "home@velmo.online/second", 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventDates, ReusedHourParsesAgreeWithIcuAcrossZoneChanges) {
    // Events are parsed a whole hour at a time; walk the days the clocks change, in both
    // directions, and compare with ICU parsing each text whole.
    const DateFormatter icu(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    int compared = 0;
    // In 2026 the United States set their clocks forward on 8 March and back on 1 November.
    for (const char* day : {"2026-03-08", "2026-11-01"}) {
        for (const char* zone : {"PST", "PDT", "GMT-07:00", "PT", "America/Los_Angeles"}) {
            for (int step = 0; step < 40; ++step) {
                // Steps of 433 s: forty of them run from midnight to 04:41:27, past the change at
                // 02:00. About eight texts fall into each hour, so a parsed hour is reused, with
                // minutes and seconds that differ each time.
                const int total = step * (7 * 60 + 13); // seconds since midnight
                // The pattern's kk counts hours from 1 to 24, so the hour after midnight is
                // written as 24: step 1 gives 24:07.13.
                const QString text = QStringLiteral("%1 %2:%3.%4%5")
                                         .arg(QLatin1String(day))
                                         .arg(total / 3600 == 0 ? 24 : total / 3600, 2, 10, QLatin1Char('0'))
                                         .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(total % 60, 2, 10, QLatin1Char('0'))
                                         .arg(QLatin1String(zone));
                const XmlDocument element = XmlDocument::parse("<e dt=\"" + text.toUtf8() + "\"/>");
                const QDateTime reused = Device::eventDate(ReportProcessor::eventRecordForElement(element.root()));
                // Two invalid dates are equal as well, so zones that ICU does not read pass here
                // when both parsers refuse them.
                EXPECT_EQ(reused, icu.parseUtc(text)) << text.toStdString();
                // Adds 1 for each text that was really read, which the final check needs.
                compared += reused.isValid();
            }
        }
    }
    // Two days, three readable zones and forty steps make 240. Without this bound the test would
    // also pass if no text were read at all.
    EXPECT_GE(compared, 240); // "z" reads short names and GMT offsets; the others fail alike
}

// Found by fuzzing: a digit right after the seconds (of any script: ICU reads Thai digits too)
// is more of the seconds for ICU, but the hour-reuse path read only two and took the text.
TEST(EventDates, DigitsAfterTheSecondsAreReadAsIcuReadsThem) {
    const DateFormatter icu = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    // The first two texts have a digit after the seconds, one of them Thai; the third is the
    // ordinary form, which must still be read.
    for (const char* dt : {"2025-12-13 22:14.07\u0e52PST", "2025-12-13 22:14.075PST", "2025-12-13 22:14.07PST"}) {
        const QString text = QString::fromUtf8(dt);
        const XmlDocument element = XmlDocument::parse("<e dt=\"" + text.toUtf8() + "\"/>");
        const QDateTime read = Device::eventDate(ReportProcessor::eventRecordForElement(element.root()));
        // Agreement with ICU is what counts here, whatever ICU makes of the extra digit.
        EXPECT_EQ(read, icu.parseUtc(text)) << dt;
    }
    const QString plain = QStringLiteral("2025-12-13 22:14.07PST");
    // A fixed result as well, since two parsers could agree on a wrong one: 22:14:07 PST is eight
    // hours behind UTC, so it is 06:14:07 on the next day.
    EXPECT_EQ(Device::eventDate(ReportProcessor::eventRecordForElement(
                  XmlDocument::parse("<e dt=\"" + plain.toUtf8() + "\"/>").root())),
              QDateTime(QDate(2025, 12, 14), QTime(6, 14, 7), Qt::UTC));
}
