/*
 * Reports from a site are injected as XML into a fake client and followed through to the model,
 * the notifications and the sound player. Most tests first register the site, which creates the
 * devices that later reports address by identifier; a report that names an unknown device or one
 * of the wrong kind must leave the others untouched. The link, the sound manager and the
 * notification centre are shared or long-lived, so the fixture renews or clears them around each
 * test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include "link/ReportProcessor.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/MobileDevice.h"
#include "model/Phone.h"
#include "model/SoundManager.h"
#include "model/Tivo.h"
#include "platform/DeviceInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"
#include "support/FakeSiteLink.h"
#include "support/FakeXmppClient.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {
const QString site = QStringLiteral("home@velmo.online/site");

// One device of each kind the tests need. The lamp serves as a known device of the wrong kind, and
// P2 starts with a status and a position so that later events can be seen to change only part of
// them.
const QByteArray siteInformation = R"(<iq type='set'><site-information name='Home'><ds>
    <d t='Camera' i='cam-1' n='Porch'/>
    <d t='TiVo Digital Video Recorder' i='dvr' n='Den'/>
    <d t='Phone' i='line' nm='Front Desk' nb='5551234567'/>
    <d t='Mobile Device' i='P2' n='Kitchen' st='Online' lat='1' lon='2'/>
    <d t='Lamp' i='lamp' n='Lamp'/>
  </ds></site-information></iq>)";

QByteArray iq(const QByteArray& payload) {
    return "<iq type='set'>" + payload + "</iq>";
}

class MobileReportsTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        SoundManager::resetSharedForTesting();
        // The beacon test depends on this identifier: only a beacon carrying it is meant for this
        // phone.
        DeviceInfo::current().setUniqueIdentifier(QStringLiteral("PHONE-1"));
        link = std::make_unique<FakeSiteLink>(QStringList{site});
    }
    void TearDown() override {
        // Observers go first, because their lambdas refer to locals of a test that has already
        // ended; anything posted during the rest of the teardown must not reach them.
        NotificationCenter::defaultCenter().removeObserver(this);
        link.reset();
        SoundManager::resetSharedForTesting();
        TestEnvironment::TearDown();
    }

    // Reports come from the registered site unless a test names another sender.
    void report(const QByteArray& payload, const QString& from = site) { link->client()->injectIq(iq(payload), from); }
    void registerHome() { link->client()->injectIq(siteInformation, site); }
    // Gives null both for an unknown identifier and for a device of another kind, so one check
    // covers presence and type.
    template <typename Kind> std::shared_ptr<Kind> device(const char* identifier) {
        return std::dynamic_pointer_cast<Kind>(
            ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromUtf8(identifier)));
    }

    std::unique_ptr<FakeSiteLink> link;
};
} // namespace

TEST_F(MobileReportsTest, SiteInformationBuildsTheNewKindsAndLeavesPhonesOutUnlessAsked) {
    registerHome();
    EXPECT_TRUE(device<Camera>("cam-1"));
    EXPECT_TRUE(device<Tivo>("dvr"));
    EXPECT_TRUE(device<Phone>("line"));
    // The model leaves P2 out because the setting that shows mobile devices has not been turned
    // on.
    EXPECT_FALSE(ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("P2")));
    // The left-out phone still routes to its site.
    EXPECT_EQ(XMPPManager::sharedManager()->siteJidMap().value(QStringLiteral("P2")), site);
}

TEST_F(MobileReportsTest, MobileDevicesAreKeptWhenTheUserShowsThem) {
    // Written before registration, since the site information is what decides whether the phone is
    // created.
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::showMobileClients);
    registerHome();
    auto phone = device<MobileDevice>("P2");
    ASSERT_TRUE(phone);

    // An event with a dictionary of status reaches the phone.
    int locationUpdates = 0;
    NotificationCenter::defaultCenter().addObserver(
        this, NotificationNames::locationUpdated, [&](const NotificationCenter::Notification&) { ++locationUpdates; });
    // The latitude is an attribute of the event while the status sits in a nested dictionary, and
    // both must be applied. Longitude is not mentioned, so it keeps the 2 from registration, and
    // the whole event makes one announcement.
    report("<event s='P2' t='location' dt='2010-06-01 20:00.00PDT' latitude='37.5'><dictionary "
           "status='Private'/></event>");
    EXPECT_EQ(phone->status(), QStringLiteral("Private"));
    EXPECT_EQ(phone->latitude(), 37.5);
    EXPECT_EQ(phone->longitude(), 2);
    EXPECT_EQ(locationUpdates, 1);
}

TEST_F(MobileReportsTest, BeaconForThisPhonePlaysTheBeaconSound) {
    SoundManager* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    // A beacon for another phone and one without an identifier must both be ignored.
    report("<beacon id='OTHER-PHONE'/>");
    report("<beacon/>");
    // Not from a contact: nothing.
    report("<beacon id='PHONE-1'/>", QStringLiteral("stranger@elsewhere.example/x"));
    EXPECT_EQ(sound->activePlayerCount(), 0) << "no sound taken up";
    report("<beacon id='PHONE-1'/>");
    EXPECT_EQ(sound->activePlayerCount(), 1);
    // QSignalSpy::wait succeeds only if the signal arrives while it is waiting. The player must
    // therefore be counted at once but start later, from the event loop.
    ASSERT_TRUE(started.wait(30000));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first().toString(), QStringLiteral("beacon"));
}

TEST_F(MobileReportsTest, PhotoListReachesTheCameraInDocumentOrder) {
    registerHome();
    // Text, a photo without an id and an element of another name are mixed in; they are skipped
    // without disturbing the order of "a" and "b".
    report("<photos camera='cam-1'><photo id='a'/> text <photo/><other id='x'/><photo id='b'/></photos>");
    auto camera = device<Camera>("cam-1");
    ASSERT_TRUE(camera->pendingPhotos());
    EXPECT_EQ(*camera->pendingPhotos(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(camera->fetchScheduled());
    // Lists for unknown identifiers or devices of other kinds are ignored.
    report("<photos camera='lamp'><photo id='c'/></photos>");
    report("<photos camera='nobody'><photo id='c'/></photos>");
    report("<photos><photo id='c'/></photos>");
    // Still the two entries from the first list: none of the three reports replaced or extended
    // it.
    EXPECT_EQ(camera->pendingPhotos()->size(), 2);
}

TEST_F(MobileReportsTest, PhotoWithLineBrokenBase64DecodesToTheSentBytes) {
    // Registration must come first, as the photo reports need an existing camera to go to.
    registerHome();
    const QByteArray bytes = ModelFixtures::jpeg(40, 30, Qt::green);
    QByteArray broken;
    const QByteArray base64 = bytes.toBase64();
    // Breaks the text every 76 characters, as MIME does, and adds an indent, so the decoder has to
    // skip carriage returns, line feeds and spaces.
    for (int i = 0; i < base64.size(); i += 76)
        broken += base64.mid(i, 76) + "\r\n  ";

    // Both photos are announced before their data is sent, the order the other photo test follows
    // too.
    report("<photos camera='cam-1'><photo id='A17'/><photo id='A18'/></photos>");
    report("<photo camera='cam-1' id='A17' date='2010-06-01 20:00:00 PDT'>" + broken + "</photo>");
    report("<photo camera='cam-1' id='A18' date='2010-06-01 21:00:00 PDT'>" + base64 + "</photo>");
    auto camera = device<Camera>("cam-1");
    for (const char* id : {"A17", "A18"}) {
        QFile file(camera->imageFilePath(QString::fromLatin1(id)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
        // The file must hold the sent bytes exactly; an image that was decoded and saved again
        // would fail here.
        EXPECT_EQ(file.readAll(), bytes) << id;
    }
    const PhotoList& photos = camera->photos();
    ASSERT_EQ(photos.size(), 2);
    // A18 comes first although it was listed second. It has the later date and also arrived last.
    EXPECT_EQ(photos.first().value(QStringLiteral("id")).toString(), QStringLiteral("A18"));
    // The image in the record is a resized copy, 44 high, while the file keeps the picture made
    // from 40 by 30.
    EXPECT_EQ(photos.first().value(QStringLiteral("uiimage")).value<QImage>().height(), 44);
}

TEST_F(MobileReportsTest, PhotoDecodingEndsAtTheFirstPadding) {
    registerHome();
    // "QUJD" is ABC; what follows the "=" is not decoded.
    report("<photos camera='cam-1'><photo id='p'/></photos>");
    // The space inside "QU JD" is skipped, so the four characters still form one group of three
    // bytes.
    report("<photo camera='cam-1' id='p'>QU JD=RE VG</photo>");
    report("<photo camera='lamp' id='q'>QUJD</photo>");
    auto camera = device<Camera>("cam-1");
    QFile file(camera->imageFilePath(QStringLiteral("p")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ABC"));
    // The photo sent to the lamp was dropped and did not end up with the camera.
    EXPECT_EQ(camera->storedPhotos().size(), 1);
}

TEST_F(MobileReportsTest, RecordingsListRecordingsBeforeFoldersAtEveryLevel) {
    registerHome();
    int modelUpdates = 0;
    // Starts as a pointer that is not null, so the null check below proves that the notification
    // set it.
    const void* object = this;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                    [&](const NotificationCenter::Notification& n) {
                                                        ++modelUpdates;
                                                        object = n.object;
                                                    });
    report(R"(<recordings recorder='dvr'>
        <folder title='Series'>
          <folder title='Extras'><recording title='Making of'/></folder>
          <recording title='Pilot' episode='The Beginning' episode_number='1' station='Station 12'
                     high_definition='Yes' synopsis='It starts.' rating='TV-PG' duration='60'
                     recorded='2010-06-01 20:00:00 -0700'/>
          <recording title='Second'/>
        </folder>
        <recording title='News' recorded='not a date'/>
      </recordings>)");
    // One announcement for the whole report, however many entries it holds. It names no object, so
    // observers cannot tell from it which device changed.
    EXPECT_EQ(modelUpdates, 1);
    EXPECT_EQ(object, nullptr);

    auto tivo = device<Tivo>("dvr");
    const ShowList& shows = tivo->shows();
    ASSERT_EQ(shows.size(), 2);
    // "News" follows the folder in the report but comes first in the listing, because recordings
    // go before folders.
    EXPECT_EQ(shows.at(0).value(QStringLiteral("title")).toString(), QStringLiteral("News"));
    // A date that cannot be read leaves the key out instead of storing an invalid date; attributes
    // that were not sent are left out as well.
    EXPECT_FALSE(shows.at(0).contains(QStringLiteral("recorded")));
    EXPECT_FALSE(shows.at(0).contains(QStringLiteral("episode")));
    EXPECT_FALSE(Tivo::isFolder(shows.at(0)));

    const ShowRecord& series = shows.at(1);
    ASSERT_TRUE(Tivo::isFolder(series));
    EXPECT_EQ(series.value(QStringLiteral("title")).toString(), QStringLiteral("Series"));
    const QVariantList children = series.value(QStringLiteral("children")).toList();
    // The same order applies inside the folder: "Pilot" and "Second" keep their sequence, and
    // "Extras" moves from first to last.
    ASSERT_EQ(children.size(), 3);
    const ShowRecord pilot = children.at(0).toMap();
    EXPECT_EQ(pilot.value(QStringLiteral("title")).toString(), QStringLiteral("Pilot"));
    EXPECT_EQ(pilot.value(QStringLiteral("episode")).toString(), QStringLiteral("The Beginning"));
    EXPECT_EQ(pilot.value(QStringLiteral("episode_number")).toString(), QStringLiteral("1"));
    EXPECT_EQ(pilot.value(QStringLiteral("station")).toString(), QStringLiteral("Station 12"));
    EXPECT_EQ(pilot.value(QStringLiteral("high_definition")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(pilot.value(QStringLiteral("synopsis")).toString(), QStringLiteral("It starts."));
    EXPECT_EQ(pilot.value(QStringLiteral("rating")).toString(), QStringLiteral("TV-PG"));
    EXPECT_EQ(pilot.value(QStringLiteral("duration")).toString(), QStringLiteral("60"));
    // The offset is applied: 20:00 on 1 June at -0700 is 03:00 UTC on 2 June.
    EXPECT_EQ(pilot.value(QStringLiteral("recorded")).toDateTime(), QDateTime(QDate(2010, 6, 2), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(children.at(1).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Second"));
    EXPECT_EQ(children.at(2).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Extras"));
    // Counts recordings at every depth but not folders: "News", "Pilot", "Second" and "Making of"
    // make 4.
    EXPECT_EQ(tivo->showCount(), 4);
    EXPECT_EQ(tivo->description(), QStringLiteral("4 recordings"));

    // A new report replaces the listing.
    report("<recordings recorder='dvr'><recording title='Only'/></recordings>");
    // The four earlier recordings are gone, so a report must carry the full listing each time.
    EXPECT_EQ(tivo->shows().size(), 1);
    EXPECT_EQ(modelUpdates, 2);
}

TEST_F(MobileReportsTest, RecordingsWithoutARecorderStillAnnounceTheModel) {
    registerHome();
    int modelUpdates = 0;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                    [&](const NotificationCenter::Notification&) { ++modelUpdates; });
    // An unknown recorder, a device that is no recorder and a missing attribute: none has a
    // listing to fill, yet each report posts one update.
    report("<recordings recorder='nobody'><recording title='x'/></recordings>");
    report("<recordings recorder='cam-1'><recording title='x'/></recordings>");
    report("<recordings/>");
    EXPECT_EQ(modelUpdates, 3);
}

TEST_F(MobileReportsTest, DictForRecordingReadsOneElement) {
    // The document is held in a local so that it outlives the root element passed on below.
    const XmlDocument folder = XmlDocument::parse("<folder title='Empty'/>");
    const ShowRecord show = ReportProcessor::dictForRecording(folder.root());
    // A folder is recognised even when it has no children, so an empty one is not taken for a
    // recording and adds 0 to the count.
    EXPECT_TRUE(Tivo::isFolder(show));
    EXPECT_TRUE(show.value(QStringLiteral("children")).toList().isEmpty());
    EXPECT_EQ(Tivo::countShows(ShowList{show}), 0);
}
