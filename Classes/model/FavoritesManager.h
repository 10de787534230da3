#pragma once

#include <QSet>
#include <QString>

// Remembers, across launches, which devices, snapshots and triggers are favourites. Knows them only
// by identifier, so a mark survives its object: when a site reports it again, it is a favourite again.
class FavoritesManager {
public:
    static FavoritesManager* sharedManager();
    static void resetSharedForTesting();

    FavoritesManager();
    FavoritesManager(const FavoritesManager&) = delete;
    FavoritesManager& operator=(const FavoritesManager&) = delete;

    bool isFavorite(const QString& identifier) const;
    // Adds or removes the mark and saves the whole list at once.
    void setFavoriteIdentifier(bool favorite, const QString& identifier);

private:
    QSet<QString> m_favorites;
};
