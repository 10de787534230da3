#pragma once

#include <QSet>
#include <QString>

// Remembers, across launches, which devices, snapshots and triggers are favourites. Knows them only
// by identifier and the account (bare address) of the site that reported them, so a mark survives
// its object: when that account's site reports it again, it is a favourite again; another
// account's object of the same identifier is not.
//
// The settings key "favorites" holds one text per mark: "<account>\u0001<identifier>", or the
// identifier alone for an object of no account (made by hand, not reported). Marks stored before
// accounts were recorded are identifiers alone too: such a mark is taken over, once, by the account
// whose site first reports the identifier in a run (the account its commands go to, as they did
// when it was marked) and stored under it from then on (adoptUnkeyedMark).
class FavoritesManager {
public:
    static FavoritesManager* sharedManager();
    static void resetSharedForTesting();

    FavoritesManager();
    FavoritesManager(const FavoritesManager&) = delete;
    FavoritesManager& operator=(const FavoritesManager&) = delete;

    bool isFavorite(const QString& identifier, const QString& account = QString()) const;
    // Adds or removes the mark and saves the whole list at once.
    void setFavoriteIdentifier(bool favorite, const QString& identifier, const QString& account = QString());
    // The identifier was first reported in this run by a site of `account`: a mark stored for the
    // identifier alone becomes that account's (and is saved so). Whether there was one.
    bool adoptUnkeyedMark(const QString& identifier, const QString& account);
    // Changes with every change of the marks, and differs between managers (a new one after a
    // reset included), so that lists of marked objects can be kept until it moves.
    quint64 revision() const { return m_revision; }

    // The stored text of a mark.
    static QString markOf(const QString& identifier, const QString& account);

private:
    static quint64 nextRevision();
    void save();

    QSet<QString> m_favorites;
    quint64 m_revision = nextRevision();
};
