/*
 * Points the settings at a new temporary folder and resets the shared services around each test,
 * so no state passes from one to the next.
 */
#include "support/TestEnvironment.h"

#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/FavoritesManager.h"
#include "model/PhotoCache.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsStore.h"

void TestEnvironment::SetUp() {
    m_directory = std::make_unique<QTemporaryDir>();
    // A failed ASSERT_TRUE returns from this function only, leaving the settings folder and the
    // services as they were.
    ASSERT_TRUE(m_directory->isValid());
    SettingsStore::setStorageDirectory(m_directory->path());
    PhotoCache::resetSharedForTesting();
    FavoritesManager::resetSharedForTesting();
    ApplicationModel::resetSharedForTesting();
    DeviceInfo::current().reset();
}

void TestEnvironment::TearDown() {
    Camera::setClockForTesting(nullptr);
    ApplicationModel::resetSharedForTesting();
    PhotoCache::resetSharedForTesting();
    FavoritesManager::resetSharedForTesting();
    SettingsStore::setStorageDirectory(m_directory->path());
    // Deletes the folder from disk, so it comes after the services that may use it are reset.
    m_directory.reset();
}

void TestEnvironment::relaunchSettings() {
    // Writes pending changes out first, so that the new store can read them back from the same
    // folder.
    SettingsStore::standard()->synchronize();
    SettingsStore::setStorageDirectory(m_directory->path());
    PhotoCache::resetSharedForTesting();
    FavoritesManager::resetSharedForTesting();
}
