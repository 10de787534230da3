/*
 * Checks how identifiers turn into file names: ordinary ones are kept as they are, and the rest
 * become an encoded name that starts with "~". Two tables drive the tests, one for each outcome,
 * and the encoded names are also tried on a real temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "platform/SafeFileName.h"

namespace {
// Dots inside or at the end are ordinary, unlike a leading one. The last entry has 200 characters,
// the longest length kept; its partner with 201 is in the table below.
const QString ordinary[] = {
    QStringLiteral("A17"),          QStringLiteral("photo-2010-06-01 20.00.00"),
    QStringLiteral("cam:front"),    QStringLiteral("Caméra 北"),
    QStringLiteral("a..b"),         QStringLiteral("x."),
    QString(200, QLatin1Char('a')),
};

// The explicit length 8 keeps the zero character and what follows it in the string.
const QString unsafe[] = {
    QString(),
    QStringLiteral("."),
    QStringLiteral(".."),
    QStringLiteral("../../etc/passwd"),
    QStringLiteral("a/b"),
    QStringLiteral("/abs"),
    QStringLiteral("a\\b"),
    QStringLiteral("..\\..\\x"),
    QStringLiteral(".hidden"),
    QStringLiteral("~tilde"),
    QString::fromUtf8("nul\0byte", 8),
    QStringLiteral("line\nbreak"),
    QStringLiteral("del\x7f"),
    QString(201, QLatin1Char('a')),
    QString(5000, QLatin1Char('/')),
    QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
};
} // namespace

TEST(SafeFileNameTest, OrdinaryIdentifiersAreKeptExactly) {
    for (const QString& identifier : ordinary) {
        EXPECT_TRUE(SafeFileName::isOrdinary(identifier)) << identifier.toStdString();
        EXPECT_EQ(SafeFileName::forIdentifier(identifier), identifier);
    }
}

TEST(SafeFileNameTest, UnsafeIdentifiersBecomeOneHarmlessComponent) {
    QTemporaryDir directory;
    QSet<QString> names;
    for (const QString& identifier : unsafe) {
        const QString name = SafeFileName::forIdentifier(identifier);
        EXPECT_FALSE(SafeFileName::isOrdinary(identifier)) << identifier.toStdString();
        EXPECT_TRUE(name.startsWith(QLatin1Char('~'))) << name.toStdString();
        EXPECT_LE(name.size(), SafeFileName::maximumLength);
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) ||
                     name.contains(QLatin1Char('.')))
            << name.toStdString();
        // Collected in a set, so two identifiers with the same name would make its size fall short
        // of the table's at the end.
        names.insert(name);
        // The name plus the longest suffix is a file the file system accepts, in the folder itself.
        QFile file(directory.filePath(name + QStringLiteral(".data")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.close();
        // A name that acted as a path would put the file in another folder.
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(directory.path()).absolutePath());
    }
    // Different identifiers never share a name.
    EXPECT_EQ(names.size(), int(std::size(unsafe)));
}

TEST(SafeFileNameTest, EncodedNamesDoNotCollideWithOrdinaryOnes) {
    // "~" starts every encoded name, and an identifier starting with "~" is itself encoded.
    const QString encoded = SafeFileName::forIdentifier(QStringLiteral(".."));
    // Were this name kept as it is, the identifiers ".." and "~Li4" would share one file.
    EXPECT_NE(SafeFileName::forIdentifier(encoded), encoded);
    // The two bytes 2E 2E split into the six-bit values 11, 34 and 56, which Base64 writes as L, i
    // and 4; the padding is left off.
    EXPECT_EQ(SafeFileName::forIdentifier(QStringLiteral("..")), QStringLiteral("~Li4"));
}
