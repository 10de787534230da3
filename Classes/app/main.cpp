#include <QApplication>
#include <QCommandLineParser>

#include "app/Velmo_RemoteAppDelegate.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsStore.h"
#include "screens/ConsoleViewController.h"
#include "screens/ScreenshotTour.h"
#include "screens/WebViewController.h"

int main(int argc, char* argv[]) {
    WebViewController::prepareWebEngine();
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
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Save every screen as a PNG in DIR, then quit."),
                                         QStringLiteral("DIR"));
    parser.addOption(screenshots);
    const QCommandLineOption newsUrl(QStringLiteral("news-url"),
                                     QStringLiteral("Read the service's news feed from URL."),
                                     QStringLiteral("URL"));
    parser.addOption(newsUrl);
    parser.process(application);

    if (parser.isSet(settingsDir)) {
        SettingsStore::setStorageDirectory(parser.value(settingsDir));
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote (%1)").arg(SettingsStore::storageDirectory()));
    }

    if (parser.isSet(newsUrl))
        ConsoleViewController::setDefaultNewsUrl(QUrl(parser.value(newsUrl)));

    if (parser.isSet(screenshots)) {
        const QStringList written = ScreenshotTour::run(parser.value(screenshots));
        for (const QString& file : written)
            qInfo().noquote() << file;
        return written.isEmpty() ? 1 : 0;
    }

    Velmo_RemoteAppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();
    return application.exec();
}
