/*
 * Keeps the favourite marks as a set of texts, loaded from the settings once at construction and
 * written back whole after each change. A mark is the bare identifier, or account, separator and
 * identifier when an account is given, so equal identifiers of two accounts stay apart.
 */
#include "model/FavoritesManager.h"

#include <QLoggingCategory>

#include "model/ModelLog.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"

namespace {
// Between the account and the identifier: a character no identifier read from XML holds.
constexpr char16_t separator = 0x0001;
} // namespace

FavoritesManager* FavoritesManager::sharedManager() {
    return SharedInstance<FavoritesManager>::get();
}

void FavoritesManager::resetSharedForTesting() {
    SharedInstance<FavoritesManager>::resetForTesting();
}

FavoritesManager::FavoritesManager() {
    const auto stored = SettingsStore::standard()->stringListForKey(SettingsKeys::favorites);
    if (stored) {
        for (const QString& mark : *stored)
            m_favorites.insert(mark);
    }
}

// The counter is shared by all instances, so one made after a reset does not repeat an earlier
// revision.
quint64 FavoritesManager::nextRevision() {
    static quint64 last = 0;
    return ++last;
}

QString FavoritesManager::markOf(const QString& identifier, const QString& account) {
    if (account.isEmpty())
        return identifier;
    return account + QChar(separator) + identifier;
}

// A bare mark does not count for a device with an account until adoptUnkeyedMark() has converted
// it.
bool FavoritesManager::isFavorite(const QString& identifier, const QString& account) const {
    return m_favorites.contains(markOf(identifier, account));
}

void FavoritesManager::setFavoriteIdentifier(bool favorite, const QString& identifier, const QString& account) {
    const QString mark = markOf(identifier, account);
    if (favorite)
        m_favorites.insert(mark);
    else
        m_favorites.remove(mark);
    save();
}

// The bare mark is removed as it is converted, so the first account to ask gets it and later ones
// get false.
bool FavoritesManager::adoptUnkeyedMark(const QString& identifier, const QString& account) {
    if (account.isEmpty() || !m_favorites.contains(identifier))
        return false;
    m_favorites.remove(identifier);
    m_favorites.insert(markOf(identifier, account));
    qCInfo(lcFavorites).noquote() << "the favourite mark of" << identifier.left(80) << "is kept for" << account;
    save();
    return true;
}

void FavoritesManager::save() {
    m_revision = nextRevision();
    SettingsStore* settings = SettingsStore::standard();
    settings->setStringListForKey(QStringList(m_favorites.cbegin(), m_favorites.cend()), SettingsKeys::favorites);
    settings->synchronize();
}
