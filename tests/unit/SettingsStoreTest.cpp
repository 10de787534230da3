#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "platform/SettingsStore.h"
#include "support/LogRecorder.h"
#include "support/TestEnvironment.h"

using SettingsStoreTest = TestEnvironment;

TEST_F(SettingsStoreTest, AbsentKeysReadAsAbsent) {
    auto* settings = SettingsStore::standard();
    EXPECT_FALSE(settings->contains(QStringLiteral("username")));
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
    settings->setStringListForKey({QStringLiteral("one")}, QStringLiteral("single"));
    settings->setStringListForKey({QStringLiteral("a, b"), QStringLiteral("c")}, QStringLiteral("list"));
    settings->setStringListForKey({}, QStringLiteral("empty"));
    settings->synchronize();

    relaunchSettings();
    settings = SettingsStore::standard();
    EXPECT_EQ(settings->stringForKey(QStringLiteral("username")), QStringLiteral("alice"));
    EXPECT_EQ(settings->stringForKey(QStringLiteral("device_name")), QString());
    EXPECT_EQ(settings->boolForKey(QStringLiteral("show_controls")), false);
    EXPECT_EQ(settings->boolForKey(QStringLiteral("report_location")), true);
    EXPECT_EQ(settings->stringListForKey(QStringLiteral("single")), QStringList{QStringLiteral("one")});
    EXPECT_EQ(settings->stringListForKey(QStringLiteral("list")),
              (QStringList{QStringLiteral("a, b"), QStringLiteral("c")}));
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
    if (geteuid() != 0)
        places.append(readOnly + QStringLiteral("/settings.ini"));

    for (const QString& place : places) {
        SettingsStore settings(place);
        LogRecorder log("velmo.platform.settings");
        EXPECT_FALSE(settings.setStringForKey(QStringLiteral("alice"), QStringLiteral("username")))
            << place.toStdString();
        EXPECT_FALSE(settings.setBoolForKey(true, QStringLiteral("report_location"))) << place.toStdString();
        EXPECT_FALSE(settings.synchronize()) << place.toStdString();
        ASSERT_FALSE(log.warnings().isEmpty()) << place.toStdString();
        EXPECT_TRUE(log.warnings().front().contains(place)) << log.warnings().front().toStdString();
        EXPECT_EQ(settings.stringForKey(QStringLiteral("username")), QStringLiteral("alice"))
            << "the value still serves this run";
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LogRecorder log("velmo.platform.settings");
    EXPECT_TRUE(
        SettingsStore::standard()->setStringForKey(QStringLiteral("bob"), QStringLiteral("username")));
    EXPECT_TRUE(SettingsStore::standard()->synchronize());
    EXPECT_TRUE(log.warnings().isEmpty());
}
