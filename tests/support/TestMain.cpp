// Test main shared by every test program: dates, locale and settings never depend on the machine.
#include <ctime>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "support/ModuleFolder.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    qputenv("TZ", TestEnvironment::timeZone);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sounds really play, through QtMultimedia's GStreamer player, into a sink that needs no sound
    // card and is never heard.
    if (qEnvironmentVariableIsEmpty("QT_GSTREAMER_PLAYBIN_AUDIOSINK"))
        qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(TestEnvironment::locale), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(TestEnvironment::timeZone));

    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Remote Tests"));
    QLocale::setDefault(QLocale(QString::fromLatin1(TestEnvironment::locale)));
    // A test program is not where the application is, so the built modules are not beside it.
    ModuleFolder::useBuiltModules();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
