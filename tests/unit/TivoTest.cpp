#include <gtest/gtest.h>

#include "link/XMPPManager.h"
#include "model/Tivo.h"
#include "support/FakeSiteLink.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
class TivoTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        link = std::make_unique<FakeSiteLink>();
        link->clear();
        XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("dvr"),
                                                          QStringLiteral("home@velmo.online/site"));
        tivo = deviceOf<Tivo>("<d t='TiVo Digital Video Recorder' i='dvr' n='Den'/>");
    }
    void TearDown() override {
        tivo.reset();
        link.reset();
        TestEnvironment::TearDown();
    }
    QStringList listRequests() const { return link->scripts(QStringLiteral("velmo:fetchRecordingsForTivo(")); }

    std::unique_ptr<FakeSiteLink> link;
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

// Every list reload reads the description of an empty recorder: the site is asked again only once
// the earlier request has left the queue.
TEST_F(TivoTest, EmptyRecorderAsksForTheListingWithoutQueueingDuplicates) {
    EXPECT_EQ(tivo->description(), QStringLiteral("0 recordings"));
    EXPECT_EQ(tivo->description(), QStringLiteral("0 recordings"));
    EXPECT_EQ(listRequests(), QStringList{QStringLiteral("velmo:fetchRecordingsForTivo(\"dvr\")")});
    EXPECT_EQ(link->requests().first().to, QStringLiteral("home@velmo.online/site"));

    XMPPManager::sharedManager()->sendNextIq();
    tivo->description();
    EXPECT_EQ(listRequests().size(), 2);
}
