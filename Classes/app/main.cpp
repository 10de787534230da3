#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>

#include "model/LocationManager.h"
#include "platform/CredentialStore.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsStore.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Remote"));
    QApplication::setOrganizationName(QStringLiteral("Velmo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmo Remote: watch and control your home."));
    parser.addHelpOption();
    const QCommandLineOption settingsDir(
        QStringLiteral("settings-dir"),
        QStringLiteral("Keep settings and data in DIR instead of the user's folder."), QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    const QCommandLineOption nmeaFile(
        QStringLiteral("nmea-file"),
        QStringLiteral("Replay the NMEA track in FILE as this phone's position."), QStringLiteral("FILE"));
    parser.addOption(nmeaFile);
    parser.process(application);

    if (parser.isSet(settingsDir)) {
        SettingsStore::setStorageDirectory(parser.value(settingsDir));
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote (%1)").arg(SettingsStore::storageDirectory()));
    }
    if (parser.isSet(nmeaFile)) {
        const QString track = parser.value(nmeaFile);
        LocationManager::setPositionSourceFactory(
            [track](QObject* parent) { return new NmeaReplaySource(track, 1.0, parent); });
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmo Remote"));
    window.resize(320, 480);
    auto* label = new QLabel(QStringLiteral("Velmo Remote"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return application.exec();
}
