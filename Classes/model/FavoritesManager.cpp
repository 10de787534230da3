#include "model/FavoritesManager.h"

#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"

FavoritesManager* FavoritesManager::sharedManager() {
    return SharedInstance<FavoritesManager>::get();
}

void FavoritesManager::resetSharedForTesting() {
    SharedInstance<FavoritesManager>::resetForTesting();
}

FavoritesManager::FavoritesManager() {
    const auto stored = SettingsStore::standard()->stringListForKey(SettingsKeys::favorites);
    if (stored) {
        for (const QString& identifier : *stored)
            m_favorites.insert(identifier);
    }
}

quint64 FavoritesManager::nextRevision() {
    static quint64 last = 0;
    return ++last;
}

bool FavoritesManager::isFavorite(const QString& identifier) const {
    return m_favorites.contains(identifier);
}

void FavoritesManager::setFavoriteIdentifier(bool favorite, const QString& identifier) {
    if (favorite)
        m_favorites.insert(identifier);
    else
        m_favorites.remove(identifier);
    m_revision = nextRevision();

    SettingsStore* settings = SettingsStore::standard();
    settings->setStringListForKey(QStringList(m_favorites.cbegin(), m_favorites.cend()), SettingsKeys::favorites);
    settings->synchronize();
}
