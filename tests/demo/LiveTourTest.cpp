// The screen tour of the running demo, as a new user takes it: `scripts/run-demo --screenshots DIR`
// starts the service and both demo sites, signs the phone in and photographs the live app.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LiveTourTest, RunDemoPhotographsTheAppSignedInToBothDemoSites) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMO_BUILD_DIR"), QStringLiteral(VELMO_BINARY_DIR));
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/run-demo"), {QStringLiteral("--screenshots"), folder.path()});
    ASSERT_TRUE(demo.waitForFinished(280000)) << "the tour did not finish";
    const QString errors = QString::fromUtf8(demo.readAllStandardError());
    ASSERT_EQ(demo.exitCode(), 0) << errors.toStdString();

    const QStringList written =
        QString::fromUtf8(demo.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString console = QDir(folder.path()).filePath(QStringLiteral("01-console.png"));
    ASSERT_TRUE(written.contains(console)) << written.join(QLatin1Char(' ')).toStdString();
    // Every picture says what the phone knew when it was taken.
    for (const QString& file : written) {
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        EXPECT_EQ(picture.text(QStringLiteral("Sites")), QStringLiteral("Cabin, Home")) << file.toStdString();
        EXPECT_EQ(picture.text(QStringLiteral("Status")), QStringLiteral("Connected to Velmo Online."))
            << file.toStdString();
    }
    EXPECT_TRUE(errors.contains(QStringLiteral("sites registered: Cabin, Home"))) << errors.toStdString();
}
