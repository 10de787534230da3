/*
 * Photographs the program's own screens, filled with demo homes, and saves each picture as a PNG.
 * The run redirects the settings, replays the demo homes into the shared model, builds the main
 * window and adds news items, then works through a list of steps. For each step it returns the
 * tabs to their roots, selects a tab, pushes screens, lets an optional setup act on the top one
 * and grabs the window or a widget the setup returned. The helpers spin the event loop in between,
 * so everything must run on the GUI thread with the application object in place.
 */
#include "screens/ScreenshotTour.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include "link/ReportProcessor.h"
#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "link/ReportReplay.h"
#include "link/XMPPManager.h"
#include "platform/XmlDocument.h"
#include "platform/AlertPresenter.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsStore.h"
#include "screens/AboutTableViewController.h"
#include "screens/ApplicationWindow.h"
#include "screens/ConsoleView.h"
#include "screens/ConsoleViewController.h"
#include "screens/DeviceControllerView.h"
#include "screens/DeviceViewController.h"
#include "screens/DisplaySettingsViewController.h"
#include "screens/MainInterface.h"
#include "screens/NavigationController.h"
#include "screens/OnlineViewController.h"
#include "screens/PrivacySettingsViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/TabBarController.h"
#include "screens/TableView.h"
#include "screens/TableViewController.h"
#include "screens/ThermostatViewController.h"
#include "screens/WebViewController.h"

#include "SiteHome.h"
#include "SiteReports.h"

Q_LOGGING_CATEGORY(lcTour, "velmo.screens")

static void initDemoResources() {
    // The demo homes live in this static library: register them before the first read.
    static const bool registered = [] {
        // This macro does not work inside a namespace, so the function has to stay outside the
        // unnamed one below. The static local makes the registration run once.
        Q_INIT_RESOURCE(demo);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
// Lets layouts, animations and deferred deletions settle.
void settle(int milliseconds = 50) {
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is checked, so events are processed at least once even for 0
    // milliseconds. processEvents does not wait when nothing is pending, so the loop keeps running
    // for the whole time.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (timer.elapsed() < milliseconds);
}

// Gives false, with a warning, when the file cannot be written; runSteps then leaves the path out
// of its result. The file format follows from the path's suffix, and PNG keeps the texts set below
// as metadata.
bool save(QWidget* widget, const QString& path) {
    settle();
    // What the phone knew when the picture was taken, for whoever checks the pictures later.
    QImage picture = widget->grab().toImage();
    picture.setText(QStringLiteral("Sites"), ScreenshotTour::siteNames().join(QStringLiteral(", ")));
    picture.setText(QStringLiteral("Status"), XMPPManager::sharedManager()->connectionStatus());
    if (!picture.save(path)) {
        qCWarning(lcTour) << "cannot write" << path;
        return false;
    }
    return true;
}

// The settings menu, and one screen it opens.
template <typename Screen> std::function<QList<ViewController*>()> fromSettings() {
    // The screens are created only when the step runs, and anew at each call. The menu comes
    // first, so it lies beneath the screen on the navigation stack.
    return [] { return QList<ViewController*>{new SettingsViewController, new Screen}; };
}

using Setup = std::function<QWidget*(ApplicationWindow*, ViewController*)>;

void finishTransition(NavigationController* navigation) {
    // The animation advances only while events are processed, so each round settles for 50 ms
    // before asking again.
    while (navigation->isAnimating())
        settle();
}

// The console's first news item opened as a touch opens it, once its page has loaded (or failed
// to); with the page's actions sheet over it when asked.
Setup openFirstNewsItem(bool withActions) {
    return [withActions](ApplicationWindow* window, ViewController*) -> QWidget* {
        NavigationController* navigation = window->tabBarController()->selectedViewController();
        const int newsSection = 2;
        MainInterface::console(window)->selectRowAtIndexPath({newsSection, 1});
        finishTransition(navigation);
        if (auto* web = qobject_cast<WebViewController*>(navigation->topViewController())) {
            // The lambda follows waitUntil's convention: an empty string means that nothing is
            // missing. A page still loading after 15 seconds is photographed as it is.
            ScreenshotTour::waitUntil([web] { return web->isLoading() ? QStringLiteral("the page") : QString(); }, 15000);
            settle(500); // the page's first frames
            if (withActions)
                web->webActions();
        }
        return nullptr;
    };
}

// Touches rows of the first section one after the other, each on the screen the previous one
// opened (rows push their screens animated).
Setup touchRows(const QList<int>& rows) {
    // For example, {1, 1} touches the second row of the tab's root list, then the second row of
    // the list that opened. Each transition is finished before the next touch, because the top
    // controller is looked up anew for every row.
    return [rows](ApplicationWindow* window, ViewController*) -> QWidget* {
        NavigationController* navigation = window->tabBarController()->selectedViewController();
        for (int row : rows) {
            auto* list = qobject_cast<TableViewController*>(navigation->topViewController());
            // A screen that is no table, or a list too short for the row, ends the touches, and
            // the picture shows the last screen reached.
            if (!list || row >= list->numberOfRowsInSection(0))
                break;
            list->selectRowAtIndexPath({0, row});
            finishTransition(navigation);
        }
        return nullptr;
    };
}

// What the demo site answers a phone's history requests with: the day lists ("es") of every
// device for the days the phone asks for, read from the home's fixture as the site reads it.
QList<ReportReplay::Payload> demoHistory(const QString& from, const QString& fixture) {
    QList<ReportReplay::Payload> payloads;
    SiteHome home;
    QString error;
    // A fixture that cannot be read here costs only the history: loadDemoHome appends the empty
    // list and goes on.
    if (!home.loadFile(fixture, &error)) {
        qCWarning(lcTour) << "demo history not read:" << error;
        return payloads;
    }
    // Read once, so all devices count back from the same day even if midnight passes during the
    // loops.
    const QDate today = QDate::currentDate();
    for (xmlNodePtr device : home.devices()) {
        const QString identifier = XmlDocument::attribute(device, "i").value_or(QString());
        // Goes from the oldest day to today: if historyDays were 10, back would run from 9 down to
        // 0. Days without events add no payload.
        for (int back = XMPPManager::historyDays - 1; back >= 0; --back) {
            const auto events = home.eventsOn(identifier, today.addDays(-back));
            if (!events.empty())
                payloads.append({from, fixture, SiteReports::eventList(identifier, events).toByteArray()});
        }
    }
    return payloads;
}

// The screen of one device of the home, or nothing when the home has no such device.
std::function<QList<ViewController*>()> deviceScreen(const QString& identifier) {
    return [identifier]() -> QList<ViewController*> {
        // Looked up when the step runs, not when the list of steps is built. Without such a device
        // the list is empty, nothing is pushed, and the picture shows the tab's root.
        if (auto device = ApplicationModel::sharedModel()->deviceForIdentifier(identifier))
            return {DeviceViewController::controllerForDevice(device)};
        return {};
    };
}

// Something done on the thermostat's screen (a setting screen it opens, its panel closed).
Setup onThermostat(const std::function<void(ThermostatViewController*)>& action) {
    return [action](ApplicationWindow* window, ViewController* top) -> QWidget* {
        // If another kind of screen is on top, the action is skipped but the picture is still
        // taken. The action may push a screen, so the transition is finished before returning.
        if (auto* thermostat = qobject_cast<ThermostatViewController*>(top)) {
            action(thermostat);
            finishTransition(window->tabBarController()->selectedViewController());
        }
        return nullptr;
    };
}
} // namespace

// Describes the pictures in the order they are taken, each with its file name without suffix, its
// tab, the screens to push and a setup. Nothing is created here: screens and setups are functions
// that runSteps calls when their turn comes, so a step cannot rely on screens left by the one
// before.
QList<ScreenshotTour::Step> ScreenshotTour::steps() {
    using Screens = QList<ViewController*>;
    const int console = 0;
    QList<Step> steps;
    steps.append({QStringLiteral("01-console"), console, {}, {}});
    steps.append({QStringLiteral("02-settings"), console, [] { return Screens{new SettingsViewController}; }, {}});
    steps.append({QStringLiteral("03-account"), console, fromSettings<OnlineViewController>(),
                  [](ApplicationWindow*, ViewController* top) -> QWidget* {
                      // The password comes from the keychain a moment after the screen appears.
                      auto* account = qobject_cast<OnlineViewController*>(top);
                      for (QDeadlineTimer deadline(5000);
                           account && account->isReadingPassword() && !deadline.hasExpired();)
                          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                      return nullptr;
                  }});
    steps.append({QStringLiteral("04-display-settings"), console, fromSettings<DisplaySettingsViewController>(), {}});
    steps.append({QStringLiteral("05-restart-alert"), console, fromSettings<DisplaySettingsViewController>(),
                  [](ApplicationWindow*, ViewController* top) -> QWidget* {
                      auto* display = qobject_cast<DisplaySettingsViewController*>(top);
                      // Clicks the real switch in the second row, so the screen's own reaction to
                      // a change runs. If the screen or the button is not there, the picture is
                      // taken without the click.
                      if (auto* toggle = qobject_cast<QAbstractButton*>(
                              display ? display->tableView()->controlForRow({0, 1}) : nullptr))
                          toggle->click();
                      return nullptr;
                  }});
    steps.append({QStringLiteral("06-privacy-settings"), console, fromSettings<PrivacySettingsViewController>(), {}});
    steps.append({QStringLiteral("07-credits"), console, fromSettings<AboutTableViewController>(), {}});
    // The last value marks the step as needing OpenGL, so runSteps leaves out this picture and the
    // next on the offscreen platform.
    steps.append({QStringLiteral("08-web"), console, {}, openFirstNewsItem(false), true});
    steps.append({QStringLiteral("09-web-actions"), console, {}, openFirstNewsItem(true), true});
    steps.append({QStringLiteral("10-console-view"), console, {}, [](ApplicationWindow*, ViewController*) -> QWidget* {
                      // Has no parent; returning it hands it to runSteps, which photographs it in
                      // place of the window and deletes it.
                      auto* view = new ConsoleView;
                      view->resize(320, 180);
                      view->show();
                      return view;
                  }});

    // The Devices tab and its lists, then device screens on its stack: a lamp with its panel
    // open, a thermostat with its setting screens, a house code, a chime and a lock (no panel).
    const int devices = 1;
    steps.append({QStringLiteral("11-devices"), devices, {}, {}});
    steps.append({QStringLiteral("12-all-devices"), devices, {}, touchRows({0})});
    steps.append({QStringLiteral("13-locations"), devices, {}, touchRows({1})});
    steps.append({QStringLiteral("14-location"), devices, {}, touchRows({1, 1})});
    steps.append({QStringLiteral("15-types"), devices, {}, touchRows({2})});
    steps.append({QStringLiteral("16-type"), devices, {}, touchRows({2, 4})});
    steps.append({QStringLiteral("17-platforms"), devices, {}, touchRows({3})});
    steps.append({QStringLiteral("18-lamp"), devices, deviceScreen(QStringLiteral("home-lamp-floor")), {}});
    // Shared by the six thermostat steps that follow; each holds a copy of the function, and the
    // device is looked up again at each call.
    const auto thermostat = deviceScreen(QStringLiteral("home-thermostat"));
    steps.append({QStringLiteral("19-thermostat"), devices, thermostat, {}});
    steps.append({QStringLiteral("20-panel-closed"), devices, thermostat,
                  onThermostat([](ThermostatViewController* screen) { screen->controls()->hide(false); })});
    steps.append({QStringLiteral("21-thermostat-mode"), devices, thermostat,
                  onThermostat([](ThermostatViewController* screen) { screen->promptForMode(); })});
    steps.append({QStringLiteral("22-fan-state"), devices, thermostat,
                  onThermostat([](ThermostatViewController* screen) { screen->toggleFan(); })});
    steps.append({QStringLiteral("23-cool-point"), devices, thermostat,
                  onThermostat([](ThermostatViewController* screen) { screen->promptForCoolPoint(); })});
    steps.append({QStringLiteral("24-heat-point"), devices, thermostat,
                  onThermostat([](ThermostatViewController* screen) { screen->promptForHeatPoint(); })});
    steps.append({QStringLiteral("25-house"), devices, deviceScreen(QStringLiteral("home-house-a")), {}});
    steps.append({QStringLiteral("26-chime"), devices, deviceScreen(QStringLiteral("home-chime")), {}});
    steps.append({QStringLiteral("27-lock"), devices, deviceScreen(QStringLiteral("home-lock-front")), {}});

    // The history chart: a lamp's ten days with its panel closed, and the power meter's readings
    // on its own range with its description over the chart.
    steps.append({QStringLiteral("28-lamp-history"), devices, deviceScreen(QStringLiteral("home-lamp-floor")),
                  [](ApplicationWindow*, ViewController* top) -> QWidget* {
                      auto* screen = qobject_cast<DeviceViewController*>(top);
                      // A device screen may have no control panel, so the panel is tested as well
                      // as the screen.
                      if (screen && screen->controls())
                          screen->controls()->hide(false);
                      return nullptr;
                  }});
    steps.append({QStringLiteral("29-meter-history"), devices, deviceScreen(QStringLiteral("home-meter")), {}});
    return steps;
}

// Asks missing until it answers with an empty string or the time is up, and returns its last
// answer: empty for success, otherwise the description of what is still absent. The first question
// comes before the loop, so a condition already met costs no wait. As usual with QDeadlineTimer, a
// timeout of -1 means no limit.
QString ScreenshotTour::waitUntil(const std::function<QString()>& missing, int timeoutMs) {
    QString answer = missing();
    for (QDeadlineTimer deadline(timeoutMs); !answer.isEmpty() && !deadline.hasExpired(); answer = missing()) {
        // Sleeps until something happens, looking again at least every 50 ms.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer;
}

QStringList ScreenshotTour::siteNames() {
    QStringList names;
    for (const auto& site : ApplicationModel::sharedModel()->connectedSites())
        names << site->name();
    // Sorted, so the text stored in the pictures does not depend on the order in which the model
    // gives its sites.
    names.sort();
    return names;
}

// Returns the paths of the pictures actually written; skipped steps and failed saves are not among
// them. patienceMs applies to each step's waitFor separately, not to the whole run. missing may be
// null; otherwise it receives one line for each step photographed without what it waited for.
QStringList ScreenshotTour::runSteps(ApplicationWindow* window, const QList<Step>& steps, const QString& directory,
                                     int patienceMs, QStringList* missing) {
    QStringList written;
    TabBarController* tabs = window->tabBarController();
    if (!tabs || !QDir().mkpath(directory))
        return written;
    const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
    window->show();
    for (const Step& step : steps) {
        if (step.needsOpenGL && offscreen) {
            qCInfo(lcTour) << "skipping" << step.file << "(needs OpenGL)";
            continue;
        }
        if (step.tab < 0 || step.tab >= tabs->viewControllers().size()) {
            qCWarning(lcTour) << "no tab" << step.tab << "for" << step.file;
            continue;
        }
        // Overlays are closed and every tab, not just the step's own, goes back to its root, so
        // nothing left by an earlier step gets into this picture.
        window->dismissOverlays();
        const auto stacks = tabs->viewControllers();
        for (NavigationController* stack : stacks)
            stack->popToRootViewController(false);
        tabs->setSelectedIndex(step.tab);
        NavigationController* navigation = tabs->viewControllers().at(step.tab);
        if (step.screens) {
            const auto screens = step.screens();
            // Pushed without animation and in list order, so the last screen ends on top and is
            // the one setup receives.
            for (ViewController* screen : screens)
                navigation->pushViewController(screen, false);
        }
        settle();
        QWidget* subject = step.setup ? step.setup(window, navigation->topViewController()) : nullptr;
        // Comes after setup, so a step can wait for something its setup started. When the time
        // runs out the picture is taken anyway, and the absence is logged and reported.
        if (step.waitFor) {
            const QString absent = waitUntil(step.waitFor, patienceMs);
            if (!absent.isEmpty()) {
                qCWarning(lcTour).noquote() << step.file << "taken without" << absent;
                if (missing)
                    *missing << QStringLiteral("%1: %2 never came").arg(step.file, absent);
            }
        }
        const QString path = QDir(directory).filePath(step.file + QStringLiteral(".png"));
        if (save(subject ? subject : window, path))
            written << path;
        // A widget returned by setup belongs to this function, so setup must not return one that
        // something else will delete. The window stays with the caller.
        if (subject && subject != window)
            delete subject;
    }
    // The same reset as before each step, so the last step's screens and overlays do not stay on
    // the caller's window.
    window->dismissOverlays();
    const auto stacks = tabs->viewControllers();
    for (NavigationController* stack : stacks)
        stack->popToRootViewController(false);
    settle();
    return written;
}

// Fills the shared model by replaying stored payloads through ReportReplay. The first home that
// cannot be read, or a failed replay, ends it with false, and the manager is marked connected only
// after everything succeeded.
bool ScreenshotTour::loadDemoHome() {
    initDemoResources();
    struct DemoSite {
        const char* jid;
        const char* file;
    };
    const DemoSite sites[] = {{"home@velmo.online/site", ":/demo/home.xml"},
                              {"cabin@velmo.online/site", ":/demo/cabin.xml"}};
    QStringList roster;
    QList<ReportReplay::Payload> payloads;
    for (const DemoSite& site : sites) {
        QString error;
        const auto payload = ReportReplay::readPayload(QString::fromLatin1(site.jid), QString::fromLatin1(site.file), &error);
        if (!payload) {
            qCWarning(lcTour) << "demo home not read:" << error;
            return false;
        }
        // A bare JID has no resource, so the part from the slash on is dropped for the roster,
        // while the payload keeps the full sender.
        roster << ReportProcessor::bareJid(payload->from);
        // Each home goes in ahead of its history, whose day lists refer to the home's devices by
        // identifier.
        payloads << *payload << demoHistory(payload->from, QString::fromLatin1(site.file));
    }
    ReportReplay replay(roster, payloads);
    QString error;
    if (!replay.run(&error)) {
        qCWarning(lcTour) << "demo home not read:" << error;
        return false;
    }
    XMPPManager::sharedManager()->setConnected(true);
    return true;
}

// Returns the paths of the pictures written, or an empty list when a folder cannot be made or the
// demo homes cannot be loaded.
QStringList ScreenshotTour::run(const QString& directory) {
    if (!QDir().mkpath(directory))
        return {};
    // The tour writes settings (the display switches): it keeps them in a folder of its own.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return {};
    const QString previousSettings = SettingsStore::storageDirectory();
    // Switched before the homes and the main window are loaded, so settings written from here on
    // land in the temporary folder, which QTemporaryDir removes when this function returns.
    SettingsStore::setStorageDirectory(settingsFolder.path());
    // A separate service name keeps the password of the real account out of the account screen's
    // picture.
    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote (screenshots)"));
    DeviceInfo::current().setName(QStringLiteral("Demo Phone"));

    QStringList written;
    if (loadDemoHome()) {
        ApplicationWindow* window = MainInterface::load();
        // Alerts raised during the steps go to this window and so appear in its pictures.
        AlertPresenter::setCurrent(window);
        // The feed is not fetched for the tour: its items are the demo's.
        ConsoleViewController* console = MainInterface::console(window);
        // The dates are relative to now, so the items look equally recent in every run: 3725
        // seconds back is 1 hour, 2 minutes and 5 seconds.
        const QDateTime now = QDateTime::currentDateTime();
        console->appendNewsItem(
            {{QStringLiteral("title"), QStringLiteral("Velmo Online maintenance tonight")},
             {QStringLiteral("link"), QStringLiteral("https://velmo.online/news/maintenance")},
             {QStringLiteral("date"), now.addSecs(-3725)}});
        console->appendNewsItem({{QStringLiteral("title"), QStringLiteral("New: thermostat schedules")},
                                 {QStringLiteral("link"), QStringLiteral("https://velmo.online/news/schedules")},
                                 {QStringLiteral("date"), now.addDays(-3)}});
        console->appendNewsItem(ConsoleViewController::failureItem());

        written = runSteps(window, steps(), directory);
        // Cleared before the window is deleted, so that AlertPresenter is not left with a pointer
        // to a destroyed window.
        AlertPresenter::setCurrent(nullptr);
        delete window;
        // Lets events still pending after the window's deletion run while the settings are in the
        // temporary folder.
        settle();
    }
    // Reached whether or not the demo homes loaded; the early returns above come before the
    // directory is switched.
    SettingsStore::setStorageDirectory(previousSettings);
    return written;
}
