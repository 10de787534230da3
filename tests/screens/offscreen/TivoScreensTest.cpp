// The recorder screens: "Recorded Programs" with its counts, folders within folders, an empty
// folder, a listing that arrives while shown, and the details screen's texts and measured labels.
#include <QFontMetrics>
#include <QLabel>

#include "model/FavoritesManager.h"
#include "model/Tivo.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/recorder/TivoFolderViewController.h"
#include "screens/devices/recorder/TivoShowViewController.h"
#include "screens/devices/recorder/TivoViewController.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"

using ModelFixtures::folder;
using ModelFixtures::recording;

namespace {
// Each test gets one recorder with no recordings, held by a shared pointer; the test fills it,
// shows it through the harness and reads the result back as table text or from the top screen.
class TivoScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        harness.siteCommands();
        // The other tests rely on these attributes: "Den TiVo" is the title expected on the
        // recorder's screen, and "dvr" is the id the star test looks up among the favorites.
        tivo = ModelFixtures::deviceOf<Tivo>("<d t='TiVo Digital Video Recorder' i='dvr' n='Den TiVo'/>");
    }
    // The screens go first, while the recorder they show is still held here; the base class cleans
    // up last.
    void TearDown() override {
        harness.dismiss();
        tivo.reset();
        ScreenTest::TearDown();
    }

    // Two recordings, and a folder of three recordings with a sub-folder of one.
    void fillListing() {
        // The listing has three top-level entries but six recordings: News, Cooking, three
        // directly in Nature and one in Oceans. Tests that tap or count rows depend on this order,
        // with Nature at row 2 and Oceans at row 3 inside it.
        tivo->addShow(recording("News", "Tuesday"));
        tivo->addShow(recording("Cooking"));
        tivo->addShow(folder("Nature", {recording("Mountains", "Part 1"), recording("Deserts"), recording("Ice"),
                                        folder("Oceans", {recording("The Deep", "Part 2")})}));
    }
    // The screen is chosen by the same lookup the app uses for a device, so the cast gives null if
    // a recorder is ever mapped to another class of screen.
    TivoViewController* showRecorder() {
        auto* screen = qobject_cast<TivoViewController*>(DeviceViewController::controllerForDevice(tivo));
        harness.present(screen);
        return screen;
    }
    // The prefix ends at the opening parenthesis, so a request matches whatever its arguments are.
    QStringList listRequests() {
        return harness.siteCommands().scripts(QStringLiteral("velmo:fetchRecordingsForTivo("));
    }

    std::shared_ptr<Tivo> tivo;
};

// The show is set before the screen is presented, so its labels have their texts when the layout
// is checked.
TivoShowViewController* details(const ShowRecord& show) {
    auto* screen = new TivoShowViewController;
    screen->setShow(show);
    return screen;
}
} // namespace

TEST_F(TivoScreensTest, RecorderListsItsEntriesWithTheirCounts) {
    fillListing();
    TivoViewController* screen = showRecorder();
    EXPECT_EQ(screen->title(), QStringLiteral("Den TiVo"));
    // Folders are opened up for the count but not counted themselves: 2 + 3 + 1 = 6.
    EXPECT_EQ(tivo->showCount(), 6);
    EXPECT_EQ(tivo->description(), QStringLiteral("6 recordings"));
    // Nature's detail counts the recordings at every depth, 3 + 1 = 4, and not its four rows as
    // such. Cooking was made without a second text, so its row has no detail.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Recorded Programs
        subtitle "News" detail "Tuesday" image tivo_show.png disclosure
        subtitle "Cooking" image tivo_show.png disclosure
        subtitle "Nature" detail "4 recordings" image tivo_folder.png disclosure
    )"));
    EXPECT_TRUE(screen->cell(0, 0).highlightsWhenTouched());
    EXPECT_TRUE(listRequests().isEmpty()) << "a recorder with recordings asks nothing";
}

TEST_F(TivoScreensTest, RecorderWithOneRecordingSaysSoAndAsksNothing) {
    tivo->addShow(recording("News"));
    // This is checked before the folder is added, since the recording inside it would make the
    // recorder's count two.
    EXPECT_EQ(tivo->description(), QStringLiteral("1 recording"));
    tivo->addShow(folder("One", {recording("Inside")}));
    showRecorder();
    // Row 1 is the folder, whose own count takes the singular too.
    EXPECT_EQ(harness.topTable()->cell(0, 1).detail, QStringLiteral("1 recording"));
    EXPECT_TRUE(listRequests().isEmpty());
}

TEST_F(TivoScreensTest, FoldersOpenTheirEntriesAndRecordingsTheirDetails) {
    fillListing();
    showRecorder();
    // Row 2 is Nature, the third entry of the listing.
    harness.tapRow(IndexPath{0, 2});
    auto* nature = harness.topAs<TivoFolderViewController>();
    ASSERT_TRUE(nature);
    EXPECT_EQ(nature->title(), QStringLiteral("Nature"));
    EXPECT_EQ(nature->device(), tivo);
    // The lone "#" is a section heading without text; only the recorder's own screen has the
    // "Recorded Programs" heading.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        #
        subtitle "Mountains" detail "Part 1" image tivo_show.png disclosure
        subtitle "Deserts" image tivo_show.png disclosure
        subtitle "Ice" image tivo_show.png disclosure
        subtitle "Oceans" detail "1 recording" image tivo_folder.png disclosure
    )"));

    harness.tapRow(IndexPath{0, 3});
    auto* oceans = harness.topAs<TivoFolderViewController>();
    ASSERT_TRUE(oceans);
    EXPECT_EQ(oceans->title(), QStringLiteral("Oceans"));
    harness.tapRow(IndexPath{0, 0});
    auto* deep = harness.topAs<TivoShowViewController>();
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->title(), QStringLiteral("Details"));
    EXPECT_EQ(deep->showTitle()->text(), QStringLiteral("The Deep"));
    // The stack holds the recorder, Nature, Oceans and the details, so each tap pushed one screen
    // and replaced none.
    EXPECT_EQ(harness.navigation()->viewControllers().size(), 4);
}

TEST_F(TivoScreensTest, EmptyFolderReadsNoRecordingsAndOpensEmpty) {
    tivo->addShow(folder("Empty", {}));
    showRecorder();
    EXPECT_EQ(harness.topTable()->cell(0, 0).detail, QStringLiteral("0 recordings"));
    harness.tapRow(IndexPath{0, 0});
    auto* empty = harness.topAs<TivoFolderViewController>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), QStringLiteral("Empty"));
    EXPECT_EQ(empty->numberOfRowsInSection(0), 0);
}

TEST_F(TivoScreensTest, ListingArrivingWhileShownReplacesTheRowsButNotAnOpenFolder) {
    TivoViewController* screen = showRecorder();
    // The screen is presented before any listing exists and must cope with zero rows.
    EXPECT_EQ(screen->numberOfRowsInSection(0), 0);
    fillListing();
    // The rows are counted after the notification and a forced layout, the way a listing reaches a
    // screen that is already showing.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    screen->layoutIfNeeded();
    EXPECT_EQ(screen->numberOfRowsInSection(0), 3);

    harness.tapRow(IndexPath{0, 2});
    auto* nature = harness.topAs<TivoFolderViewController>();
    ASSERT_TRUE(nature);
    // The recorder is emptied while Nature is on top. Nature keeps its four rows, three recordings
    // and Oceans, while the recorder's screen underneath follows the model down to none.
    tivo->clearShows();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    EXPECT_EQ(nature->numberOfRowsInSection(0), 4) << "an open folder keeps the entries it was given";
    EXPECT_EQ(screen->numberOfRowsInSection(0), 0);
}

TEST_F(TivoScreensTest, StarFlipsTheRecordersMark) {
    TivoViewController* screen = showRecorder();
    ASSERT_TRUE(screen->rightBarButtonItem());
    EXPECT_EQ(screen->rightBarButtonItem()->imageName, QStringLiteral("star-small.png"));
    // One tap must change both the stored favorite, found by the recorder's id, and the image on
    // the button.
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("dvr")));
    EXPECT_EQ(screen->rightBarButtonItem()->imageName, QStringLiteral("star-small-yellow.png"));
}

TEST_F(TivoScreensTest, DetailsTexts) {
    ShowRecord noticed = recording("Kochen");
    noticed.insert(QStringLiteral("synopsis"),
                   QStringLiteral("Käthe makes noodles by hand. Copyright Tele-Küche GmbH."));
    noticed.insert(QStringLiteral("rating"), QStringLiteral("TV-G"));
    EXPECT_EQ(TivoShowViewController::synopsisText(noticed),
              QStringLiteral("Käthe makes noodles by hand.\nCopyright Tele-Küche GmbH.\n\nTV-G"));

    ShowRecord recorded = recording("News");
    recorded.insert(QStringLiteral("recorded"), QDateTime(QDate(2010, 6, 1), QTime(20, 0)));
    // An empty duration counts as a missing one, so the expected text goes from the date straight
    // to the channel.
    recorded.insert(QStringLiteral("duration"), QString());
    recorded.insert(QStringLiteral("station"), QStringLiteral("Station 12"));
    EXPECT_EQ(TivoShowViewController::recordedText(recorded),
              QStringLiteral("Recorded: 6/1/2010 8:00 PM\nChannel: Station 12"));
    // Now the other way round: a duration and no station, so the channel line is gone and 30 reads
    // "30 min."
    recorded.insert(QStringLiteral("duration"), QStringLiteral("30"));
    recorded.remove(QStringLiteral("station"));
    EXPECT_EQ(TivoShowViewController::recordedText(recorded),
              QStringLiteral("Recorded: 6/1/2010 8:00 PM\nDuration: 30 min."));

    EXPECT_EQ(TivoShowViewController::synopsisText(recording("Bare")), QStringLiteral("(No synopsis available.)"));
    // Fields that are present but empty must give the same placeholder as absent ones, with no
    // stray blank lines for the empty rating.
    ShowRecord emptySynopsis = recording("Bare");
    emptySynopsis.insert(QStringLiteral("synopsis"), QString());
    emptySynopsis.insert(QStringLiteral("rating"), QString());
    EXPECT_EQ(TivoShowViewController::synopsisText(emptySynopsis), QStringLiteral("(No synopsis available.)"));
}

TEST_F(TivoScreensTest, DetailsLabelsAreMeasuredInWholeLines) {
    ShowRecord show = recording("Kochen mit Käthe");
    show.insert(QStringLiteral("recorded"), QDateTime(QDate(2010, 6, 1), QTime(20, 0)));
    show.insert(QStringLiteral("station"), QStringLiteral("Station 12"));
    show.insert(QStringLiteral("episode"), QStringLiteral("Spätzle"));
    show.insert(QStringLiteral("synopsis"), QStringLiteral("Noodles by hand. Copyright Tele-Küche GmbH."));
    show.insert(QStringLiteral("rating"), QStringLiteral("TV-G"));
    TivoShowViewController* screen = harness.present(details(show));

    // Builds the frame a label should have at a given y: left edge at 10, the fixed label width,
    // and a height of whole lines. A two-line label whose line height is 17 must be 34 high.
    auto frameOf = [](QLabel* label, int y) {
        const int h = TivoShowViewController::lineHeight(label->font());
        return QRect(10, y, TivoShowViewController::labelWidth, TivoShowViewController::numberOfLines(label) * h);
    };
    QLabel* title = screen->showTitle();
    QLabel* recorded = screen->recorded();
    QLabel* episode = screen->episode();
    QLabel* synopsis = screen->synopsis();
    EXPECT_EQ(TivoShowViewController::numberOfLines(title), 1);
    EXPECT_EQ(title->geometry(), frameOf(title, 10));
    // The two lines are the date and the channel; no duration was set.
    EXPECT_EQ(TivoShowViewController::numberOfLines(recorded), 2);
    // QRect::bottom() is y + height - 1, hence the + 1 before the gap. A title at y 10 with height
    // 20 has its bottom at 29, so the next label starts at 38.
    EXPECT_EQ(recorded->geometry(), frameOf(recorded, title->geometry().bottom() + 1 + 8));
    EXPECT_FALSE(episode->isHidden());
    EXPECT_EQ(TivoShowViewController::numberOfLines(episode), 1);
    // The gap above the episode is 16, twice the one between the other labels.
    EXPECT_EQ(episode->geometry(), frameOf(episode, recorded->geometry().bottom() + 1 + 16));
    // Two lines of synopsis, an empty one and the rating.
    EXPECT_EQ(TivoShowViewController::numberOfLines(synopsis), 4);
    EXPECT_EQ(synopsis->geometry(), frameOf(synopsis, episode->geometry().bottom() + 1 + 8));
}

TEST_F(TivoScreensTest, DetailsCapLongLabelsAtTwoLinesAndSkipWhatIsMissing) {
    ShowRecord show = recording("A title long enough to need more than two lines of the large bold title "
                                "font of the details screen, and then some more words");
    // Each repeat is 45 characters with a single space, so the twelve make 540 characters that can
    // wrap only before each "word", far more than the label can show.
    show.insert(QStringLiteral("synopsis"), QString(40, QLatin1Char('x')).append(QStringLiteral(" word")).repeated(12));
    TivoShowViewController* screen = harness.present(details(show));

    QLabel* title = screen->showTitle();
    const int titleLine = TivoShowViewController::lineHeight(title->font());
    EXPECT_EQ(TivoShowViewController::numberOfLines(title), 2);
    EXPECT_EQ(title->height(), 2 * titleLine);
    // The show has neither a recording date, a station nor an episode, so both labels are hidden
    // rather than left as empty lines.
    EXPECT_TRUE(screen->recorded()->isHidden());
    EXPECT_TRUE(screen->episode()->isHidden());
    // The synopsis follows the title directly; it has no cap on lines but at most 180 points.
    QLabel* synopsis = screen->synopsis();
    const int line = TivoShowViewController::lineHeight(synopsis->font());
    // Hidden labels take up neither height nor gap: the synopsis starts one gap of 8 below the two
    // title lines.
    EXPECT_EQ(synopsis->y(), 10 + 2 * titleLine + 8);
    EXPECT_GT(TivoShowViewController::numberOfLines(synopsis), 2);
    // Integer division keeps only lines that fit whole. With a line height of 17, 180 / 17 gives
    // 10 lines and a height of 170, so no line is cut through.
    EXPECT_EQ(TivoShowViewController::numberOfLines(synopsis), 180 / line);
    EXPECT_EQ(synopsis->height(), (180 / line) * line);
}
