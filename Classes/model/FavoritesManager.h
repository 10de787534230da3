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
    // Changes with every change of the marks, and differs between managers (a new one after a
    // reset included), so that lists of marked objects can be kept until it moves.
    quint64 revision() const { return m_revision; }

private:
    static quint64 nextRevision();

    QSet<QString> m_favorites;
    quint64 m_revision = nextRevision();
};
