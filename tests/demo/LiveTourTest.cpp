// The screen tour of the running demo, as a new user takes it: `scripts/run-demo --screenshots DIR`
// starts the service (Prosody, or ejabberd with --server ejabberd) and both demo sites, signs the
// phone in and photographs the live app.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The demo runs on either server; one after the other, since both use the build's run folder.
TEST(LiveTourTest, RunDemoPhotographsTheAppSignedInToBothDemoSitesOnEitherServer) {
    for (const QString server : {QStringLiteral("prosody"), QStringLiteral("ejabberd")}) {
        SCOPED_TRACE(server.toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess demo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMO_BUILD_DIR"), QStringLiteral(VELMO_BINARY_DIR));
        demo.setProcessEnvironment(environment);
        demo.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/run-demo"),
                   {QStringLiteral("--server"), server, QStringLiteral("--screenshots"), folder.path()});
        ASSERT_TRUE(demo.waitForFinished(280000)) << "the tour did not finish";
        const QString errors = QString::fromUtf8(demo.readAllStandardError());
        ASSERT_EQ(demo.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("run-demo: %1 on 127.0.0.1:").arg(server))) << errors.toStdString();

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
}
