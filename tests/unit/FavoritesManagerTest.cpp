/*
 * These tests check that marks set through the shared manager are answered by isFavorite, written
 * to the settings store under one key, and read back after a relaunch. Each test works on the same
 * singleton and store, so the expected lists hold only if the fixture begins every test without
 * marks from an earlier one.
 */
#include <gtest/gtest.h>

#include "model/FavoritesManager.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

using FavoritesManagerTest = TestEnvironment;

TEST_F(FavoritesManagerTest, SharedManagerIsOneInstance) {
    EXPECT_EQ(FavoritesManager::sharedManager(), FavoritesManager::sharedManager());
}

TEST_F(FavoritesManagerTest, NoStoredListMeansNoFavourites) {
    EXPECT_FALSE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("lamp-1")));
}

TEST_F(FavoritesManagerTest, MarkingTwiceStoresTheIdentifierOnce) {
    auto* favorites = FavoritesManager::sharedManager();
    favorites->setFavoriteIdentifier(true, QStringLiteral("lamp-1"));
    favorites->setFavoriteIdentifier(true, QStringLiteral("lamp-1"));
    EXPECT_EQ(SettingsStore::standard()->stringListForKey(SettingsKeys::favorites),
              QStringList{QStringLiteral("lamp-1")});
}

// The key is deleted behind the manager's back, yet "a" and "b" return. The manager therefore
// writes from the marks it holds in memory, and does so even when the call changes none of them.
TEST_F(FavoritesManagerTest, UnmarkingAnUnmarkedIdentifierStillRewritesTheList) {
    auto* favorites = FavoritesManager::sharedManager();
    favorites->setFavoriteIdentifier(true, QStringLiteral("a"));
    favorites->setFavoriteIdentifier(true, QStringLiteral("b"));
    SettingsStore::standard()->removeObjectForKey(SettingsKeys::favorites);
    favorites->setFavoriteIdentifier(false, QStringLiteral("not-marked"));
    auto stored = SettingsStore::standard()->stringListForKey(SettingsKeys::favorites);
    ASSERT_TRUE(stored.has_value());
    // Sorting keeps the check independent of the order in which the manager writes its marks.
    stored->sort();
    EXPECT_EQ(*stored, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(FavoritesManagerTest, MarksSurviveARelaunch) {
    FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QStringLiteral("lamp-1"));
    FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QStringLiteral("scene-2"));
    FavoritesManager::sharedManager()->setFavoriteIdentifier(false, QStringLiteral("scene-2"));

    relaunchSettings();

    EXPECT_TRUE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("lamp-1")));
    EXPECT_FALSE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("scene-2")));
}

TEST_F(FavoritesManagerTest, UnmarkingTheLastFavouriteSurvivesARelaunch) {
    FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QStringLiteral("only"));
    // This leaves an empty list, which must replace the stored one. If empty lists were not
    // written, "only" would be a favourite again after the relaunch.
    FavoritesManager::sharedManager()->setFavoriteIdentifier(false, QStringLiteral("only"));
    relaunchSettings();
    EXPECT_FALSE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("only")));
}
