// The mobile device screen (rows, touchability, the call sheet, the beacon, the star) and the
// device map's logic: pins, bounding box, span, centre, selection and following.
#include <cmath>

#include <QSignalSpy>
#include <QTest>

#include "model/ApplicationModel.h"
#include "model/LocationManager.h"
#include "model/MobileDevice.h"
#include "platform/DeviceInfo.h"
#include "platform/NmeaReplaySource.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/phone/DictionaryAnnotation.h"
#include "screens/devices/phone/MapView.h"
#include "screens/devices/phone/MobileDeviceLocationViewController.h"
#include "screens/devices/phone/MobileDeviceViewController.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/EmptyTableScreen.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationBar.h"
#include "ui/TabBarController.h"

namespace {
// Tests drive the real device screen and map through the harness, while position fixes come from a
// replay source put in through the location manager's factory. Calls and sheets are recorded
// instead of carried out.
class MobileDeviceScreensTest : public ScreenTest {
protected:
    // The phone's own position comes from a replayed track: `track`, read at once, or none at all
    // (a track that cannot be read is a platform without a position).
    void SetUp() override {
        // The base sets up first. The shared manager is then dropped so that one left by an
        // earlier test, with its own position source, is not used again, and the default factory
        // gives no position unless a test chooses a track.
        ScreenTest::SetUp();
        LocationManager::resetSharedForTesting();
        usePositionTrack(QStringLiteral("/nonexistent.nmea"));
    }
    void TearDown() override {
        // The reverse of SetUp: the base is taken down first, then the manager is dropped. The
        // factory is cleared last because its lambda holds a pointer to this fixture, which is
        // about to be destroyed.
        ScreenTest::TearDown();
        LocationManager::resetSharedForTesting();
        LocationManager::setPositionSourceFactory(nullptr);
    }
    // Takes effect when a source is next made, so a test calls it before anything asks for the
    // position. The track name is copied into the lambda, since the factory runs after this method
    // has returned.
    void usePositionTrack(const QString& track) {
        LocationManager::setPositionSourceFactory([this, track](QObject* parent) {
            replay = new NmeaReplaySource(track, 0.0, parent);
            return replay;
        });
    }
    // The source made last. It belongs to the parent it was given, and the QPointer turns null
    // when that parent deletes it, so tests check it before use.
    QPointer<NmeaReplaySource> replay;

    static std::shared_ptr<MobileDevice> phone(const char* xml) { return ModelFixtures::deviceOf<MobileDevice>(xml); }
    // Gets the screen from the same lookup by device that chooses among the device screens, rather
    // than building it directly. The cast is null if the lookup picks another class.
    MobileDeviceViewController* open(const std::shared_ptr<MobileDevice>& device) {
        auto* screen = qobject_cast<MobileDeviceViewController*>(DeviceViewController::controllerForDevice(device));
        harness.present(screen);
        return screen;
    }
    // The rows that highlight when touched, as "section.row".
    static QStringList touchable(TableViewController* screen) {
        // Walks the sections in order, so results compare as a plain list. For example, "1.1" is
        // the location row and "3.0" the beacon row.
        QStringList rows;
        for (int section = 0; section < screen->numberOfSections(); ++section)
            for (int row = 0; row < screen->numberOfRowsInSection(section); ++row)
                if (screen->cell(section, row).highlightsWhenTouched())
                    rows << QStringLiteral("%1.%2").arg(section).arg(row);
        return rows;
    }
    // Unlike phone(), also puts the device into the shared model, which is where the map finds the
    // devices it pins.
    static std::shared_ptr<MobileDevice> addPhone(const char* xml) {
        auto device = phone(xml);
        ApplicationModel::sharedModel()->addDevice(device);
        return device;
    }
    // A position report in the form a device takes its events, with values as text. Six decimals
    // in fixed notation turn 37.75 into "37.750000" and keep small numbers out of exponent form.
    static EventRecord moved(const char* identifier, double latitude, double longitude) {
        return {{QStringLiteral("s"), QString::fromLatin1(identifier)},
                {QStringLiteral("latitude"), QString::number(latitude, 'f', 6)},
                {QStringLiteral("longitude"), QString::number(longitude, 'f', 6)}};
    }
    // The map for `device`, pushed over its device screen.
    MobileDeviceLocationViewController* openMap(const std::shared_ptr<MobileDevice>& device) {
        // Goes the way a user does: row 1 of section 1 is "View Map", which opens the map when the
        // device has both coordinates, even unusable ones. The result is null if the tap opened no
        // map, so callers assert it.
        open(device);
        harness.tapRow(IndexPath{1, 1});
        return harness.topAs<MobileDeviceLocationViewController>();
    }
};

// Numbers are stored as bare digits and formatted for display: "5551234567" is shown as "(555)
// 123-4567". The coordinates are exact in binary, so tests can compare them for equality.
const char* kitchen = R"(<d t="Mobile Device" i="P1" n="Kitchen iPhone" a="5551234567" p="iOS" m="iPhone 3GS"
                           sv="1.2" st="Online" lc="4155550142" lat="37.5" lon="-122.25"/>)";
} // namespace

TEST_F(MobileDeviceScreensTest, FourSectionsOfValueRowsForAPhoneThatCanCall) {
    // The model name decides whether the phone can call, and with it which rows are touchable, so
    // it is set before the screen is opened.
    DeviceInfo::current().setModel(QStringLiteral("iPhone"));
    MobileDeviceViewController* screen = open(phone(kitchen));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("Kitchen iPhone"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        #
        value1 "Phone Number" detail "(555) 123-4567" disclosure
        value1 "Platform" detail "iOS"
        value1 "Hardware" detail "iPhone 3GS"
        value1 "Software" detail "1.2"
        #
        value1 "Status" detail "Online"
        value1 "Location" detail "View Map" disclosure
        #
        value1 "Last Caller" detail "(415) 555-0142" disclosure
        #
        default "Activate Beacon"
    )"));
    // Four of the eight rows react to touch. The beacon row does so without a disclosure
    // indicator, so the indicator alone does not tell which rows are touchable.
    EXPECT_EQ(touchable(screen), (QStringList{"0.0", "1.1", "2.0", "3.0"}));
    EXPECT_EQ(screen->cell(3, 0).textAlignment, Qt::AlignHCenter);
    // Each section has its own reuse identifier, shared here by rows of the same layout.
    EXPECT_EQ(screen->cell(0, 3).reuseIdentifier, QStringLiteral("MobileDeviceMetadataCellIdentifier"));
    EXPECT_EQ(screen->cell(1, 0).reuseIdentifier, QStringLiteral("MobileDeviceLocationCellIdentifier"));
    EXPECT_EQ(screen->cell(2, 0).reuseIdentifier, QStringLiteral("MobileDeviceCallerCellIdentifier"));
    EXPECT_EQ(screen->cell(3, 0).reuseIdentifier, QStringLiteral("MobileDeviceBeaconCellIdentifier"));
    EXPECT_EQ(harness.navigation()->backgroundImageName(), QStringLiteral("cloth.png"));
    EXPECT_TRUE(screen->backgroundTransparent());
}

TEST_F(MobileDeviceScreensTest, RowsWithoutANumberAPositionOrACaller) {
    DeviceInfo::current().setModel(QStringLiteral("iPhone"));
    // Each case removes something different. An empty address disables the phone row while the
    // caller row still works; the word "Unavailable" as caller counts as no caller; a latitude
    // without a longitude is no location.
    const struct {
        const char* name;
        const char* xml;
        const char* number;
        const char* location;
        const char* caller;
        QStringList touchable;
    } cases[] = {
        {"empty address",
         R"(<d t="Mobile Device" i="P" n="P" a="" lc="4155550142"/>)",
         "Unavailable",
         "Unknown",
         "(415) 555-0142",
         {"2.0", "3.0"}},
        {"caller Unavailable",
         R"(<d t="Mobile Device" i="P" n="P" a="5551234" lc="Unavailable" lat="1" lon="2"/>)",
         "555-1234",
         "View Map",
         "Unavailable",
         {"0.0", "1.1", "3.0"}},
        {"no caller, one coordinate",
         R"(<d t="Mobile Device" i="P" n="P" lat="1"/>)",
         "Unavailable",
         "Unknown",
         "Unavailable",
         {"3.0"}},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so a sheet left from one would be counted in the
        // next.
        recorded.sheets.clear();
        MobileDeviceViewController* screen = open(phone(c.xml));
        EXPECT_EQ(screen->cell(0, 0).detail, QString::fromLatin1(c.number)) << c.name;
        EXPECT_EQ(screen->cell(1, 1).detail, QString::fromLatin1(c.location)) << c.name;
        EXPECT_EQ(screen->cell(2, 0).detail, QString::fromLatin1(c.caller)) << c.name;
        EXPECT_EQ(touchable(screen), c.touchable) << c.name;
        // Touching rows that are not touchable does nothing.
        for (const IndexPath row : {IndexPath{0, 0}, IndexPath{1, 1}, IndexPath{2, 0}})
            if (!screen->cell(row.section, row.row).highlightsWhenTouched())
                harness.tapRow(row);
        EXPECT_TRUE(recorded.sheets.isEmpty()) << c.name;
        // No sheet and no new screen on top: the first rules out a call, the second a map.
        EXPECT_EQ(harness.top(), screen) << c.name;
    }
}

TEST_F(MobileDeviceScreensTest, AHandheldThatCannotCallShowsTheNumbersButOffersNoCall) {
    // Same device data as in the first test; only the handheld's own model differs, so any change
    // in the rows comes from that.
    DeviceInfo::current().setModel(QStringLiteral("iPod touch"));
    MobileDeviceViewController* screen = open(phone(kitchen));
    EXPECT_EQ(screen->cell(0, 0).detail, QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(screen->cell(2, 0).detail, QStringLiteral("(415) 555-0142"));
    EXPECT_FALSE(screen->cell(0, 0).hasDisclosureIndicator());
    EXPECT_FALSE(screen->cell(2, 0).hasDisclosureIndicator());
    // Rows 0.0 and 2.0 drop out compared with a phone that can call. The map and the beacon need
    // no calling and stay.
    EXPECT_EQ(touchable(screen), (QStringList{"1.1", "3.0"}));
    harness.tapRow(IndexPath{0, 0});
    harness.tapRow(IndexPath{2, 0});
    EXPECT_TRUE(recorded.sheets.isEmpty());
}

TEST_F(MobileDeviceScreensTest, PlaceCallDialsTheChosenNumberUnformattedAndIgnoreDialsNothing) {
    // A model name with a number after "iPhone" must count as able to call too.
    DeviceInfo::current().setModel(QStringLiteral("iPhone 4"));
    MobileDeviceViewController* screen = open(phone(kitchen));
    // The phone row's sheet is titled with the device's name, the caller row's with the formatted
    // number. What is dialled is the stored digits: "(415) 555-0142" in the title becomes
    // tel:4155550142. An empty list means that no URL is opened.
    const struct {
        IndexPath row;
        const char* title;
        const char* button;
        QList<QUrl> dialled;
    } cases[] = {
        {{0, 0}, "Call Kitchen iPhone", "Place Call", {QUrl(QStringLiteral("tel:5551234567"))}},
        {{2, 0}, "Call (415) 555-0142", "Place Call", {QUrl(QStringLiteral("tel:4155550142"))}},
        {{0, 0}, "Call Kitchen iPhone", "Ignore", {}},
        {{2, 0}, "Call (415) 555-0142", "Ignore", {}},
    };
    for (const auto& c : cases) {
        recorded.sheets.clear();
        recorded.openedUrls.clear();
        harness.tapRow(c.row);
        // Asserted because the lines below read the first sheet, which must exist.
        ASSERT_EQ(recorded.sheets.size(), 1) << c.title;
        EXPECT_EQ(recorded.sheets.first().title, QString::fromLatin1(c.title));
        EXPECT_EQ(recorded.sheets.first().buttonTitles(), (QStringList{"Place Call", "Ignore"}));
        EXPECT_EQ(recorded.sheets.first().destructiveButtonTitle, QStringLiteral("Place Call"));
        EXPECT_FALSE(screen->indexPathForSelectedRow()) << "deselected after the touch";
        ASSERT_TRUE(recorded.chooseInSheet(QString::fromLatin1(c.button)));
        EXPECT_EQ(recorded.openedUrls, c.dialled) << c.title << " / " << c.button;
    }
}

TEST_F(MobileDeviceScreensTest, BeaconGoesToTheDevicesSiteAndTheStarPostsNothing) {
    RecordingSiteCommands& sent = harness.siteCommands();
    // Drops commands recorded before this point, so the check sees only what the beacon row sends.
    sent.clear();
    auto device = phone(kitchen);
    open(device);
    harness.tapRow(IndexPath{3, 0});
    // The script carries the device's identifier, P1, as a quoted argument; the prefix filters out
    // other commands.
    EXPECT_EQ(sent.scripts(QStringLiteral("velmo:")), QStringList{QStringLiteral("velmo:beaconMobileDevice(\"P1\")")});

    int modelUpdates = 0;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                    [&](const auto&) { ++modelUpdates; });
    // The star changes the device and the checked state of its own button, so the screen is up to
    // date without a modelUpdated notification.
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(device->favorite());
    EXPECT_TRUE(harness.navigation()->navigationBar()->rightItem()->checked);
    EXPECT_EQ(modelUpdates, 0);
    // The handler counts into a local variable and must be removed before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MobileDeviceScreensTest, FollowsTheReportsWhileVisible) {
    auto device = phone(R"(<d t="Mobile Device" i="P1" n="P" st="Online"/>)");
    MobileDeviceViewController* screen = open(device);
    EXPECT_EQ(screen->cell(1, 1).detail, QStringLiteral("Unknown"));
    // Reports use full key names such as "status" and "caller", where the device's XML above has
    // "st". The single report fills in a location and a caller that were both absent.
    device->addEvent({{QStringLiteral("status"), QStringLiteral("Private")},
                      {QStringLiteral("caller"), QStringLiteral("5550199")},
                      {QStringLiteral("latitude"), QStringLiteral("48.1")},
                      {QStringLiteral("longitude"), QStringLiteral("11.5")}});
    // Runs a reload that is still pending, so the rows below are read after the report.
    screen->layoutIfNeeded();
    EXPECT_EQ(screen->cell(1, 0).detail, QStringLiteral("Private"));
    EXPECT_EQ(screen->cell(1, 1).detail, QStringLiteral("View Map"));
    EXPECT_EQ(screen->cell(2, 0).detail, QStringLiteral("555-0199"));
}

TEST_F(MobileDeviceScreensTest, MapPinsBoxAndSpanForTwoDevicesOneDegreeApart) {
    // Two phones a degree of latitude apart give the expected box. The others must have no effect:
    // P3 is too close to latitude 0, P4 has no position, and the lamp is not a mobile device.
    auto chosen =
        addPhone(R"(<d t="Mobile Device" i="P1" n="Kitchen iPhone" m="iPhone 3GS" lat="37.5" lon="-122.25"/>)");
    addPhone(R"(<d t="Mobile Device" i="P2" n="Cabin iPhone" m="iPhone 4" lat="38.5" lon="-122.25"/>)");
    addPhone(R"(<d t="Mobile Device" i="P3" n="Near Null Island" lat="0.00005" lon="20"/>)");
    addPhone(R"(<d t="Mobile Device" i="P4" n="Never Reported"/>)");
    ApplicationModel::sharedModel()->addDevice(ModelFixtures::device(R"(<d t="Lamp" i="L" n="Lamp"/>)"));

    MobileDeviceLocationViewController* map = openMap(chosen);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->title(), QStringLiteral("Device Map"));
    EXPECT_EQ(map->device(), chosen);
    // No pin for a position within 0.0001 degrees of 0, nor for none at all; the chosen device
    // has its own pin.
    QStringList identifiers;
    for (const auto& [identifier, pin] : map->otherDevices())
        identifiers << identifier;
    EXPECT_EQ(identifiers, (QStringList{"P1", "P2"}));
    MapView* view = map->mapView();
    ASSERT_EQ(view->annotations().size(), 2);
    const auto pin = map->otherDevices().at(QStringLiteral("P2"));
    EXPECT_EQ(pin->title(), QStringLiteral("Cabin iPhone"));
    EXPECT_EQ(pin->subtitle(), QStringLiteral("iPhone 4"));
    EXPECT_EQ(pin->coordinate(), QGeoCoordinate(38.5, -122.25));
    EXPECT_TRUE(view->showsUserLocation());

    // 1.25 degrees of latitude by 0 of longitude (P3 did not widen the box), centred on P1.
    const MapView::Region region = view->region();
    // The box runs from latitude 37.5 to 38.5; one degree plus a quarter gives 1.25. Both pins
    // have the same longitude, so that span is 0. Had P3 counted, its longitude of 20 would have
    // stretched the box by more than 142 degrees.
    EXPECT_DOUBLE_EQ(region.latitudeDelta, 1.25);
    EXPECT_DOUBLE_EQ(region.longitudeDelta, 0);
    // The chosen device is the centre, not the middle of the box, which would be at latitude 38.
    EXPECT_EQ(region.center, QGeoCoordinate(37.5, -122.25));
    // The opening region is set without animation, so in later tests an animated change is a sign
    // that the map followed a report.
    EXPECT_FALSE(view->lastChangeAnimated());

    // The chosen device's pin is selected once the pins' views are in, half a second later.
    EXPECT_TRUE(view->selectedAnnotations().isEmpty());
    // The selection is delayed, so the event loop has to run; the wait ends at the first
    // selection, with 5 seconds as its limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->selectedAnnotations().isEmpty(); }, 5000));
    ASSERT_EQ(view->selectedAnnotations().size(), 1);
    EXPECT_EQ(view->selectedAnnotations().first()->device(), chosen);
}

TEST_F(MobileDeviceScreensTest, MapFollowsItsOwnDeviceOnly) {
    auto chosen = addPhone(R"(<d t="Mobile Device" i="P1" n="A" lat="37.5" lon="-122.25"/>)");
    auto other = addPhone(R"(<d t="Mobile Device" i="P2" n="B" lat="38.5" lon="-122.25"/>)");
    MobileDeviceLocationViewController* map = openMap(chosen);
    ASSERT_TRUE(map);
    MapView* view = map->mapView();
    int pinUpdates = 0;
    // Connected once the map is open, so the pins made while opening it are not counted.
    QObject::connect(view, &MapView::pinsChanged, view, [&] { ++pinUpdates; });

    // The model takes the new position, but the map neither moves nor refreshes its pins until its
    // own device reports.
    other->addEvent(moved("P2", 40, -120));
    EXPECT_EQ(view->centerCoordinate(), QGeoCoordinate(37.5, -122.25)) << "another device's update";
    EXPECT_EQ(pinUpdates, 0);

    chosen->addEvent(moved("P1", 37.75, -122.5));
    EXPECT_EQ(view->centerCoordinate(), QGeoCoordinate(37.75, -122.5));
    EXPECT_TRUE(view->lastChangeAnimated());
    // A span worked out again would be larger: from 37.75 to 40 is 2.25 degrees, and a quarter
    // more makes 2.8125. The map moves its centre and keeps the zoom.
    EXPECT_DOUBLE_EQ(view->latitudeDelta(), 1.25) << "the span stays";
    EXPECT_GT(pinUpdates, 0);
    // The pins are read again: both moved devices are where they reported.
    QList<QGeoCoordinate> shown;
    for (const QVariant& entry : view->pins()) {
        const QVariantMap pin = entry.toMap();
        shown << QGeoCoordinate(pin.value(QStringLiteral("latitude")).toDouble(),
                                pin.value(QStringLiteral("longitude")).toDouble());
    }
    // P2 is at its reported place as well, although its own report caused no refresh: the chosen
    // device's report made the map read both again.
    EXPECT_EQ(shown, (QList<QGeoCoordinate>{QGeoCoordinate(37.75, -122.5), QGeoCoordinate(40, -120)}));
}

TEST_F(MobileDeviceScreensTest, MapRegionWhenTheDeviceHasNoUsablePosition) {
    // Only the device itself, at a position too close to 0: no pins, the whole world.
    auto lost = addPhone(R"(<d t="Mobile Device" i="P1" n="Lost" lat="0.00005" lon="0.00005"/>)");
    MobileDeviceLocationViewController* map = openMap(lost);
    ASSERT_TRUE(map);
    MapView::Region region = map->mapView()->region();
    EXPECT_TRUE(map->otherDevices().empty());
    EXPECT_EQ(region.center, QGeoCoordinate(0, 0));
    EXPECT_DOUBLE_EQ(region.latitudeDelta, 180);
    EXPECT_DOUBLE_EQ(region.longitudeDelta, 360);

    // With other devices: their box, a quarter wider, around its centre.
    addPhone(R"(<d t="Mobile Device" i="P2" n="B" lat="10" lon="20"/>)");
    addPhone(R"(<d t="Mobile Device" i="P3" n="C" lat="12" lon="24"/>)");
    // The two phones were added after the first map had opened, so a new map is opened to take
    // them in.
    map = openMap(lost);
    region = map->mapView()->region();
    // P1 is still missing from the pins, since its position remains unusable.
    EXPECT_EQ(map->otherDevices().size(), 2u);
    // With no usable position of its own to centre on, the map takes the middle of the box: (10 +
    // 12) / 2 = 11 and (20 + 24) / 2 = 22.
    EXPECT_EQ(region.center, QGeoCoordinate(11, 22));
    // The box is 2 by 4 degrees; a quarter more on each side length gives 2.5 by 5.
    EXPECT_DOUBLE_EQ(region.latitudeDelta, 2.5);
    EXPECT_DOUBLE_EQ(region.longitudeDelta, 5);
}

TEST_F(MobileDeviceScreensTest, ADeviceThatNeverReportedAPositionStillHasNoneAfterTheMap) {
    auto chosen = addPhone(R"(<d t="Mobile Device" i="P1" n="A" lat="37.5" lon="-122.25"/>)");
    auto never = addPhone(R"(<d t="Mobile Device" i="P4" n="Never Reported"/>)");
    MobileDeviceLocationViewController* map = openMap(chosen);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->otherDevices().count(QStringLiteral("P4")), 0u);
    // Looking for a position must not leave one behind: a default of 0 stored under these keys
    // would make the device look as if it had reported.
    EXPECT_FALSE(never->containsKey(QStringLiteral("latitude")));
    EXPECT_FALSE(never->containsKey(QStringLiteral("longitude")));

    // Its own screen offers no map, before and after its map screen ran.
    for (int pass = 0; pass < 2; ++pass) {
        MobileDeviceViewController* screen = open(never);
        EXPECT_EQ(screen->cell(1, 1).detail, QStringLiteral("Unknown")) << pass;
        EXPECT_FALSE(touchable(screen).contains(QStringLiteral("1.1"))) << pass;
        // Built by hand because the device's screen offers no way to this map. The device is set
        // before the push, so the map has it when it appears.
        auto* ownMap = new MobileDeviceLocationViewController;
        ownMap->setDevice(never);
        harness.push(ownMap);
        // No pin of its own, and no position to follow: neither its own nor the phone's.
        EXPECT_EQ(ownMap->otherDevices().count(QStringLiteral("P4")), 0u) << pass;
        EXPECT_FALSE(ownMap->coordinate().isValid()) << pass;
        // A report without coordinates still reaches the map, which must then stay where it is,
        // having nothing to follow. The second pass repeats the checks after the map has run once.
        never->addEvent({{QStringLiteral("status"), QStringLiteral("Private")}});
        EXPECT_FALSE(ownMap->mapView()->lastChangeAnimated()) << "not moved to (0, 0)";
    }
}

TEST_F(MobileDeviceScreensTest, MapShowsThePhonesOwnPositionWhileItReportsNothing) {
    // Replaces the empty track from SetUp before the map is opened, since the map is what asks for
    // the source.
    usePositionTrack(QStringLiteral(VELMO_FIXTURES_DIR "/location-track.nmea"));
    ASSERT_FALSE(LocationManager::sharedManager()->reportsLocation());
    auto never = addPhone(R"(<d t="Mobile Device" i="P4" n="Never Reported"/>)");
    open(never);
    auto* map = new MobileDeviceLocationViewController;
    map->setDevice(never);
    harness.push(map);
    MapView* view = map->mapView();
    EXPECT_TRUE(view->showsUserLocation());
    // Filled in by the factory, so a value here shows that the map had a position source made.
    ASSERT_TRUE(replay);
    QSignalSpy finished(replay.data(), &NmeaReplaySource::trackFinished);
    // The track is read at once, so it may finish before the wait begins; the count covers that
    // case, as a wait would then see no further signal.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    // The last fix of the track is the position the map should end up showing.
    const QGeoCoordinate here = replay->fixes().constLast().coordinate();
    ASSERT_TRUE(view->userLocation().has_value());
    EXPECT_EQ(*view->userLocation(), here);
    EXPECT_EQ(view->userLocationCoordinate(), here);
    // Nothing goes to the sites: the reporter is not running.
    EXPECT_EQ(LocationManager::sharedManager()->locationManager(), nullptr);

    // A device without a position of its own falls back to the phone's.
    EXPECT_EQ(map->coordinate(), here);
    never->addEvent({{QStringLiteral("status"), QStringLiteral("Private")}});
    // The report holds no coordinates, yet the map recentres, because its position now comes from
    // the phone.
    EXPECT_EQ(view->centerCoordinate(), here);
    EXPECT_TRUE(view->lastChangeAnimated());
}

TEST_F(MobileDeviceScreensTest, MapAsksForThePhonesPositionOnlyWhileShown) {
    // A track at its recorded pace (a fix every 4 s) keeps its client running until stopped.
    QList<QPointer<NmeaReplaySource>> clients;
    // A factory of its own instead of usePositionTrack, which replays at once and remembers only
    // the latest source. Here each client is kept, so one left running can be noticed.
    LocationManager::setPositionSourceFactory([&clients](QObject* parent) {
        auto* client = new NmeaReplaySource(QStringLiteral(VELMO_FIXTURES_DIR "/location-track.nmea"), 1.0, parent);
        clients.append(client);
        return client;
    });
    const auto running = [&clients] {
        // Skips clients already deleted, whose QPointer is null. Being a count, it would also
        // reveal two sources running together.
        return std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c && c->isActive(); });
    };
    auto chosen = addPhone(R"(<d t="Mobile Device" i="P1" n="Pat" latitude="37.5" longitude="-122.25"/>)");

    // The window as the app has it: the map on the first tab's stack, another tab beside it.
    TabBarController window;
    window.resize(320, 460);
    auto* devices = new NavigationController(new EmptyTableScreen);
    auto* other = new NavigationController(new EmptyTableScreen);
    window.addTab(devices);
    window.addTab(other);
    window.show();
    auto* map = new MobileDeviceLocationViewController;
    map->setDevice(chosen);
    // Pushed without animation, so the checks can follow directly.
    devices->pushViewController(map, false);
    ASSERT_TRUE(map->mapView()->showsUserLocation());
    EXPECT_EQ(running(), 1);

    window.setSelectedIndex(1);
    EXPECT_EQ(running(), 0) << "another tab chosen";
    EXPECT_FALSE(map->mapView()->showsUserLocation());
    window.setSelectedIndex(0);
    EXPECT_EQ(running(), 1) << "the map's tab again";
    EXPECT_TRUE(map->mapView()->showsUserLocation());

    window.hide();
    EXPECT_EQ(running(), 0) << "the window hidden in the tray";
    window.show();
    EXPECT_EQ(running(), 1) << "the window shown again";

    // Being covered, hidden or on an unselected tab each stop the position source, and coming back
    // starts it again. Popping the map ends it for good.
    devices->pushViewController(new EmptyTableScreen, false);
    EXPECT_EQ(running(), 0) << "a screen pushed over the map";
    devices->popViewController(false);
    EXPECT_EQ(running(), 1) << "the map on top again";
    devices->popViewController(false);
    EXPECT_EQ(running(), 0) << "the map popped";
}

TEST_F(MobileDeviceScreensTest, UsablePositions) {
    // One coordinate too close to 0 is enough to reject a pair, whatever the other is. The size
    // counts and not the sign, so -0.0002 passes while -0.00005 fails. NaN is listed because its
    // comparisons are false, which lets it slip through a test written the wrong way round.
    const struct {
        double latitude, longitude;
        bool usable;
    } cases[] = {
        {37.5, -122.25, true},   {0.00005, 20, false}, {20, -0.00005, false},
        {0.0002, -0.0002, true}, {0, 0, false},        {std::nan(""), 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MobileDeviceLocationViewController::isUsablePosition(c.latitude, c.longitude), c.usable)
            << c.latitude << ", " << c.longitude;
}
