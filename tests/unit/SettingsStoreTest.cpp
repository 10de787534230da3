/*
 * Checks that SettingsStore keeps typed values across a relaunch, tells observers about changes,
 * and reports a place it cannot write to. The fixture supplies a data folder and relaunchSettings,
 * and most tests work on the shared store from standard(). The failure tests use paths below a
 * plain file and read-only folders, and read the outcome from both the return values and the
 * warnings caught by a LogRecorder. A recorder has to exist before the call whose warnings it
 * should catch.
 */
#include <iostream>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/LogRecorder.h"
#include "support/TestEnvironment.h"

using SettingsStoreTest = TestEnvironment;

TEST_F(SettingsStoreTest, AbsentKeysReadAsAbsent) {
    auto* settings = SettingsStore::standard();
    EXPECT_FALSE(settings->contains(QStringLiteral("username")));
    // Reads return an optional, so a key never written differs from a stored false or a stored
    // empty text.
    EXPECT_FALSE(settings->stringForKey(QStringLiteral("username")).has_value());
    EXPECT_FALSE(settings->boolForKey(QStringLiteral("show_controls")).has_value());
    EXPECT_FALSE(settings->stringListForKey(QStringLiteral("favorites")).has_value());
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughAFreshStore) {
    auto* settings = SettingsStore::standard();
    settings->setStringForKey(QStringLiteral("alice"), QStringLiteral("username"));
    settings->setStringForKey(QString(), QStringLiteral("device_name"));
    settings->setBoolForKey(false, QStringLiteral("show_controls"));
    settings->setBoolForKey(true, QStringLiteral("report_location"));
    // Lists of one item, of none, and with a comma inside an item are the shapes a text format can
    // easily confuse with a plain value or with a longer list.
    settings->setStringListForKey({QStringLiteral("one")}, QStringLiteral("single"));
    settings->setStringListForKey({QStringLiteral("a, b"), QStringLiteral("c")}, QStringLiteral("list"));
    settings->setStringListForKey({}, QStringLiteral("empty"));
    settings->synchronize();

    relaunchSettings();
    // Asked for again, so that the reads go to the store of the new launch and not through the
    // earlier pointer.
    settings = SettingsStore::standard();
    EXPECT_EQ(settings->stringForKey(QStringLiteral("username")), QStringLiteral("alice"));
    // An absent key would give an empty optional, which equals no value, so this also proves that
    // the empty text was stored.
    EXPECT_EQ(settings->stringForKey(QStringLiteral("device_name")), QString());
    EXPECT_EQ(settings->boolForKey(QStringLiteral("show_controls")), false);
    EXPECT_EQ(settings->boolForKey(QStringLiteral("report_location")), true);
    EXPECT_EQ(settings->stringListForKey(QStringLiteral("single")), QStringList{QStringLiteral("one")});
    EXPECT_EQ(settings->stringListForKey(QStringLiteral("list")),
              (QStringList{QStringLiteral("a, b"), QStringLiteral("c")}));
    // The fallback is a non-empty list, so an absent key cannot pass for a stored empty one.
    EXPECT_EQ(settings->stringListForKey(QStringLiteral("empty")).value_or(QStringList{QStringLiteral("x")}),
              QStringList());
}

TEST_F(SettingsStoreTest, ObserversHearOnlyTheirKey) {
    auto* settings = SettingsStore::standard();
    QObject context;
    int calls = 0;
    settings->observeKey(QStringLiteral("report_location"), &context, [&] { ++calls; });
    settings->setBoolForKey(true, QStringLiteral("report_location"));
    settings->setBoolForKey(true, QStringLiteral("show_controls"));
    settings->removeObjectForKey(QStringLiteral("report_location"));
    // One call for the write and one for the removal; the write to show_controls adds none.
    EXPECT_EQ(calls, 2);
}

TEST_F(SettingsStoreTest, LivesInThePrivateFolder) {
    SettingsStore::standard()->setStringForKey(QStringLiteral("x"), QStringLiteral("username"));
    SettingsStore::standard()->synchronize();
    EXPECT_TRUE(SettingsStore::standard()->filePath().startsWith(dataDirectory()));
    EXPECT_TRUE(QFile::exists(SettingsStore::standard()->filePath()));
}

TEST_F(SettingsStoreTest, WritesThatCannotBeSavedAreLoggedAndReportedToTheCaller) {
    // A folder that is really a file stops every user; a read-only folder stops all but root.
    QFile blocker(dataDirectory() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList places{blocker.fileName() + QStringLiteral("/settings.ini")};
    const QString readOnly = dataDirectory() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    // Root ignores permission bits and could write there, so this place is tried only for other
    // users.
    if (geteuid() != 0)
        places.append(readOnly + QStringLiteral("/settings.ini"));

    for (const QString& place : places) {
        SettingsStore settings(place);
        LogRecorder log("velmo.platform.settings");
        // The setter itself reports whether the value reached the file, so a caller learns of the
        // failure without calling synchronize.
        EXPECT_FALSE(settings.setStringForKey(QStringLiteral("alice"), QStringLiteral("username")))
            << place.toStdString();
        EXPECT_FALSE(settings.setBoolForKey(true, QStringLiteral("report_location"))) << place.toStdString();
        EXPECT_FALSE(settings.synchronize()) << place.toStdString();
        ASSERT_FALSE(log.warnings().isEmpty()) << place.toStdString();
        // The warning has to name the path, so that the log tells which place failed.
        EXPECT_TRUE(log.warnings().front().contains(place)) << log.warnings().front().toStdString();
        EXPECT_EQ(settings.stringForKey(QStringLiteral("username")), QStringLiteral("alice"))
            << "the value still serves this run";
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A new recorder, so the warnings of the failed stores do not count against the working one.
    LogRecorder log("velmo.platform.settings");
    EXPECT_TRUE(SettingsStore::standard()->setStringForKey(QStringLiteral("bob"), QStringLiteral("username")));
    EXPECT_TRUE(SettingsStore::standard()->synchronize());
    EXPECT_TRUE(log.warnings().isEmpty());
}

// At start, before anything is written: a folder that cannot be written is reported at once.
TEST_F(SettingsStoreTest, AnUnwritableSettingsFolderIsReportedAtStart) {
    QFile blocker(dataDirectory() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Nothing can be created below a plain file, whoever runs the test.
    const QString underAFile = blocker.fileName() + QStringLiteral("/settings");
    {
        // The directory is set before standard() is called, since that call is the one expected to
        // check the folder and warn. The block ends this recorder before the next part begins.
        SettingsStore::setStorageDirectory(underAFile);
        LogRecorder log("velmo.platform.settings");
        SettingsStore::standard();
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(
            log.warnings().first().startsWith(QStringLiteral("settings folder cannot be written: ") + underAFile))
            << log.warnings().first().toStdString();
    }

    // A folder that exists but is mounted read-only stops root too.
    const QString readOnly = dataDirectory() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // The callback returns its failures as text instead of using EXPECT, and they are checked
    // afterwards through report.failures.
    const auto report = ChildProcess::runOnReadOnlyFolder(readOnly, [&] {
        QStringList failures;
        SettingsStore::setStorageDirectory(readOnly);
        LogRecorder log("velmo.platform.settings");
        SettingsStore::standard();
        // The size is tested first, so first() is never called on an empty list.
        if (log.warnings().size() != 1 || !log.warnings().first().contains(readOnly))
            failures.append(QStringLiteral("not reported at start: ") + log.warnings().join(QLatin1Char('|')));
        if (SettingsStore::standard()->setStringForKey(QStringLiteral("alice"), QStringLiteral("username")))
            failures.append(QStringLiteral("a write into the read-only folder reported success"));
        return failures;
    });
    // Records which method made the folder read-only, both in the output and as a test property.
    std::cout << "read-only folder: " << report.method.toStdString() << "\n";
    RecordProperty("read_only_folder", report.method.toStdString());
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(QLatin1Char('\n')).toStdString();

    // A writable folder gives no such line.
    SettingsStore::setStorageDirectory(dataDirectory());
    LogRecorder log("velmo.platform.settings");
    SettingsStore::standard();
    EXPECT_TRUE(log.warnings().isEmpty());
}
