#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QUrl>

#include <KSignalHandler>

#include "BuildConfig.h"
#include "app/CommandLineOptions.h"
#include "app/FirstPaintQuitter.h"
#include "app/Probe.h"
#include "app/Velmo_RemoteAppDelegate.h"
#include "link/XMPPManager.h"
#include "screens/console/ConsoleViewController.h"
#include "screens/console/WebViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "tour/LiveScreenshotTour.h"
#include "tour/ScreenshotTour.h"

namespace {
void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmo Remote"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmo"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::bundleVersion));
}

// Settings folder, account (--username / --password-stdin), service and position source, in that order.
bool applyOptions(const CommandLineOptions& options) {
    options.applyStorage();
    QString error;
    if (!options.storeAccount(&error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return false;
    }
    options.applyService();
    options.applyLocation();
    if (options.newsUrl)
        ConsoleViewController::setDefaultNewsUrl(QUrl(*options.newsUrl));
    return true;
}

// The session ends with the app. Asked to stop by the desktop session, a terminal or a service
// manager (SIGTERM, SIGHUP, SIGINT), the app quits as from its menu; as it quits it signs off,
// so the service drops the session at once instead of holding it for a resumption.
void signOffOnExit(QCoreApplication& application) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        KSignalHandler::self()->watchSignal(signal);
    QObject::connect(KSignalHandler::self(), &KSignalHandler::signalReceived, &application,
                     [] { QCoreApplication::quit(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { XMPPManager::sharedManager()->signOff(); });
}

void printLines(std::FILE* stream, const QStringList& lines) {
    for (const QString& line : lines)
        std::fprintf(stream, "%s\n", qUtf8Printable(line));
}
} // namespace

int main(int argc, char* argv[]) {
    CommandLineOptions options;
    if (!options.parse(argc, argv)) {
        std::fprintf(stderr, "velmo-remote: %s (see --help)\n", qUtf8Printable(options.errorText()));
        return 2;
    }
    if (options.helpRequested()) {
        std::fprintf(stdout, "%s", qUtf8Printable(options.helpText()));
        return 0;
    }
    if (options.versionRequested()) {
        std::fprintf(stdout, "%s", qUtf8Printable(CommandLineOptions::versionText()));
        return 0;
    }

    if (options.probeSeconds) {
        QCoreApplication application(argc, argv);
        nameApplication();
        if (!applyOptions(options))
            return Probe::SignInFailed;
        signOffOnExit(application);
        Probe probe(*options.probeSeconds);
        return probe.run();
    }

    WebViewController::prepareWebEngine();
    QApplication application(argc, argv);
    nameApplication();
    // Ties the window to the installed desktop entry (its icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("online.velmo.Remote"));
    if (!applyOptions(options))
        return 2;

    // Without an account the tour reads the demo home offline; with one, it is the running app's.
    if (options.screenshotsDir && !options.username) {
        const QStringList written = ScreenshotTour::run(*options.screenshotsDir);
        printLines(stdout, written);
        return written.isEmpty() ? 1 : 0;
    }

    signOffOnExit(application);
    Velmo_RemoteAppDelegate delegate;
    if (options.quitAfterFirstPaint)
        new FirstPaintQuitter(delegate.window());
    delegate.applicationDidFinishLaunchingWithOptions();
    if (options.screenshotsDir) {
        LiveScreenshotTour tour(delegate.window(), *options.screenshotsDir, options.tourSites);
        QStringList missing;
        const QStringList written = tour.run(&missing);
        printLines(stdout, written);
        printLines(stderr, missing);
        return written.isEmpty() || !missing.isEmpty() ? 1 : 0;
    }
    return application.exec();
}
