/*
 * Checks how a Tivo recorder counts its recordings, words its description and asks its site for a
 * listing. The fixture puts a recording command sender in place before it makes the recorder, so
 * each test can see which requests the recorder caused. Reading the description of an empty
 * recorder sends a request, whereas one that holds recordings answers from what it has.
 */
#include <gtest/gtest.h>

#include "model/Tivo.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
class TivoTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        sent = std::make_unique<RecordingSiteCommands>();
        tivo = deviceOf<Tivo>("<d t='TiVo Digital Video Recorder' i='dvr' n='Den'/>");
    }
    // Takes things down in the reverse order of SetUp: the recorder first, then the sender that
    // noted its requests, then the base environment.
    void TearDown() override {
        tivo.reset();
        sent.reset();
        TestEnvironment::TearDown();
    }
    // Narrows the noted scripts to the listing call, so other commands do not disturb the checks.
    QStringList listRequests() const { return sent->scripts(QStringLiteral("velmo:fetchRecordingsForTivo(")); }

    std::unique_ptr<RecordingSiteCommands> sent;
    std::shared_ptr<Tivo> tivo;
};
} // namespace

TEST_F(TivoTest, IsARecorderOfItsOwnType) {
    ASSERT_TRUE(tivo);
    EXPECT_EQ(tivo->type(), QStringLiteral("TiVo Digital Video Recorder"));
    EXPECT_EQ(tivo->color(), Device::grey());
    EXPECT_EQ(tivo->intensity(), 1);
    EXPECT_TRUE(tivo->shows().isEmpty());
    EXPECT_TRUE(listRequests().isEmpty()); // nothing is asked before the description is read
}

TEST_F(TivoTest, CountsRecordingsInsideFoldersAtAnyDepth) {
    tivo->addShow(recording("News"));
    tivo->addShow(recording("Movie"));
    tivo->addShow(
        folder("Series", {recording("1"), recording("2"), recording("3"), folder("Extras", {recording("x")})}));
    EXPECT_EQ(tivo->showCount(), 6);
    // Index 2 is the folder "Series": three recordings and one more in its subfolder make 4.
    // Folders themselves do not count, so the total above is 2 + 4 = 6.
    EXPECT_EQ(Tivo::countShows(tivo->shows().at(2).value(QStringLiteral("children")).toList()), 4);
    EXPECT_EQ(tivo->description(), QStringLiteral("6 recordings"));
    EXPECT_EQ(tivo->shortDescription(), QStringLiteral("6 recordings"));
    EXPECT_EQ(Tivo::countShows(ShowList{folder("Empty", {})}), 0);
    EXPECT_TRUE(listRequests().isEmpty());
}

TEST_F(TivoTest, OneRecordingIsSingularAndAsksNothing) {
    tivo->addShow(recording("Only"));
    EXPECT_EQ(tivo->description(), QStringLiteral("1 recording"));
    EXPECT_TRUE(listRequests().isEmpty());
}

TEST_F(TivoTest, ClearShowsEmptiesTheListing) {
    tivo->addShow(recording("Old"));
    tivo->clearShows();
    EXPECT_TRUE(tivo->shows().isEmpty());
}

// Each read of an empty recorder asks again; the request may be merged with an identical one
// still waiting.
TEST_F(TivoTest, EmptyRecorderAsksForItsListingOnEveryRead) {
    // Called for its side effect; the returned text does not matter here.
    tivo->description();
    tivo->description();
    const RecordingSiteCommands::Request listing{RecordingSiteCommands::Kind::Device, QStringLiteral("dvr"),
                                                 QStringLiteral("velmo:fetchRecordingsForTivo(\"dvr\")"),
                                                 SiteCommandSender::Merge::WithIdenticalWaiting};
    // Both requests are noted, so the recorder itself does not hold back the second one. It only
    // marks them as fit for merging.
    EXPECT_EQ(sent->requests(), (QList<RecordingSiteCommands::Request>{listing, listing}));
}
