#include "tour/ScreenshotTour.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "link/ReportProcessor.h"
#include "link/ReportReplay.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/Device.h"
#include "model/Phone.h"
#include "model/Site.h"
#include "model/Tivo.h"
#include "platform/AlertPresenter.h"
#include "platform/DateFormatter.h"
#include "platform/DeviceInfo.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"
#include "screens/browse/SnapshotRow.h"
#include "screens/browse/TriggerRow.h"
#include "screens/console/ConsoleView.h"
#include "screens/console/ConsoleViewController.h"
#include "screens/console/WebViewController.h"
#include "screens/devices/DeviceControllerView.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "screens/devices/camera/OnePhotoViewController.h"
#include "screens/devices/phone/ContactCardViewController.h"
#include "screens/devices/phone/MapView.h"
#include "screens/devices/phone/MobileDeviceLocationViewController.h"
#include "screens/devices/phone/PhoneViewController.h"
#include "screens/devices/thermostat/ThermostatViewController.h"
#include "screens/settings/AboutTableViewController.h"
#include "screens/settings/DesktopSettingsViewController.h"
#include "screens/settings/DisplaySettingsViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/PhotoCacheLimitViewController.h"
#include "screens/settings/PrivacySettingsViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "tour/DemoHome.h"
#include "tour/TourLog.h"
#include "ui/ActionSheetView.h"
#include "ui/NavigationController.h"
#include "ui/PhotoView.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
// Lets layouts, animations and deferred deletions settle.
void settle(int milliseconds = 50) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (timer.elapsed() < milliseconds);
}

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
    return [] { return QList<ViewController*>{new SettingsViewController, new Screen}; };
}

std::function<QList<ViewController*>()> accountFromSettings(const CredentialStore* credentials) {
    return [credentials] {
        return QList<ViewController*>{new SettingsViewController, new OnlineViewController(credentials)};
    };
}

using Setup = std::function<QWidget*(ApplicationWindow*, ViewController*)>;

void finishTransition(NavigationController* navigation) {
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
            ScreenshotTour::waitUntil([web] { return web->isLoading() ? QStringLiteral("the page") : QString(); },
                                      15000);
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
    return [rows](ApplicationWindow* window, ViewController*) -> QWidget* {
        NavigationController* navigation = window->tabBarController()->selectedViewController();
        for (int row : rows) {
            auto* list = qobject_cast<TableViewController*>(navigation->topViewController());
            if (!list || row >= list->numberOfRowsInSection(0))
                break;
            list->selectRowAtIndexPath({0, row});
            finishTransition(navigation);
        }
        return nullptr;
    };
}

// The screen of one device of the home, or nothing when the home has no such device.
std::function<QList<ViewController*>()> deviceScreen(const QString& identifier) {
    return [identifier]() -> QList<ViewController*> {
        if (auto device = ApplicationModel::sharedModel()->deviceForIdentifier(identifier))
            return {DeviceViewController::controllerForDevice(device)};
        return {};
    };
}

// Something done on the thermostat's screen (a setting screen it opens, its panel closed).
Setup onThermostat(const std::function<void(ThermostatViewController*)>& action) {
    return [action](ApplicationWindow* window, ViewController* top) -> QWidget* {
        if (auto* thermostat = qobject_cast<ThermostatViewController*>(top)) {
            action(thermostat);
            finishTransition(window->tabBarController()->selectedViewController());
        }
        return nullptr;
    };
}
// The screen of one snapshot or trigger of the home, or nothing when the home has no such object.
std::function<QList<ViewController*>()> snapshotScreen(const QString& identifier) {
    return [identifier]() -> QList<ViewController*> {
        const auto snapshots = ApplicationModel::sharedModel()->allSnapshots();
        for (const auto& snapshot : snapshots)
            if (snapshot->identifier() == identifier)
                return {SnapshotRow::screen(snapshot)};
        return {};
    };
}

std::function<QList<ViewController*>()> triggerScreen(const QString& identifier) {
    return [identifier]() -> QList<ViewController*> {
        const auto triggers = ApplicationModel::sharedModel()->allTriggers();
        for (const auto& trigger : triggers)
            if (trigger->identifier() == identifier)
                return {TriggerRow::screen(trigger)};
        return {};
    };
}

// Marks the objects with these identifiers as favourites, when the home has them.
void markFavorites(const QStringList& identifiers) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    for (const QString& identifier : identifiers) {
        for (const auto& device : model->devicesForIdentifier(identifier))
            device->setFavorite(true);
        for (const auto& snapshot : model->allSnapshots())
            if (snapshot->identifier() == identifier)
                snapshot->setFavorite(true);
        for (const auto& trigger : model->allTriggers())
            if (trigger->identifier() == identifier)
                trigger->setFavorite(true);
    }
}

// The star of the screen on top set to marked (a tap, when it is not marked yet).
Setup starred() {
    return [](ApplicationWindow*, ViewController* top) -> QWidget* {
        if (!top || !top->rightBarButtonItem())
            return nullptr;
        // A copy: the tap replaces the screen's star.
        const BarButtonItem star = *top->rightBarButtonItem();
        if (!star.checked && star.action)
            star.action();
        return nullptr;
    };
}

// Until a device of the home holds the history its chart shows (events from nine days back and
// more): "the history of <device>" (nothing once it came, or when the home has no such device).
std::function<QString()> historyOf(const QString& identifier) {
    return [identifier]() -> QString {
        const auto device = ApplicationModel::sharedModel()->deviceForIdentifier(identifier);
        if (!device)
            return {};
        const auto& readings = device->readings();
        const qint64 nineDaysAgo = QDateTime::currentDateTime().addDays(-9).toMSecsSinceEpoch();
        if (!readings.empty() && readings.front().time <= nineDaysAgo)
            return {};
        return QStringLiteral("the history of ") + device->name();
    };
}

// Until a camera of the home holds photos: "the photos of <camera>" (nothing once they came, or
// when the home has no such camera).
std::function<QString()> photosOf(const QString& identifier) {
    return [identifier]() -> QString {
        const auto camera =
            std::dynamic_pointer_cast<Camera>(ApplicationModel::sharedModel()->deviceForIdentifier(identifier));
        if (!camera || !camera->storedPhotos().isEmpty())
            return {};
        return QStringLiteral("the photos of ") + camera->name();
    };
}

// Until the recorder's listing came: "the recordings of <recorder>". Reads the recorder's
// description as a device list does, which asks an empty recorder's site for its listing.
std::function<QString()> recordingsOf(const QString& identifier) {
    return [identifier]() -> QString {
        const auto recorder =
            std::dynamic_pointer_cast<Tivo>(ApplicationModel::sharedModel()->deviceForIdentifier(identifier));
        if (!recorder)
            return {};
        recorder->description();
        return recorder->showCount() > 0 ? QString() : QStringLiteral("the recordings of ") + recorder->name();
    };
}

// Until the phone line holds the calls of its past days (the demo's go back four days), not only
// a call that came just now: "the calls of <line>" (nothing once they came, or when the home has
// no such line). The line's screen asks the site for them when it appears.
std::function<QString()> callsOf(const QString& identifier) {
    return [identifier]() -> QString {
        const auto line =
            std::dynamic_pointer_cast<Phone>(ApplicationModel::sharedModel()->deviceForIdentifier(identifier));
        if (!line)
            return {};
        const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
        for (const EventRecord& call : line->storedEvents()) {
            const QDateTime date = Device::eventDate(call);
            if (date.isValid() && date <= dayAgo)
                return {};
        }
        return QStringLiteral("the calls of ") + line->name();
    };
}

// The newest photo of the camera list shown, opened (and zoomed in when asked).
Setup openNewestPhoto(bool zoomed) {
    return [zoomed](ApplicationWindow* window, ViewController* top) -> QWidget* {
        auto* list = qobject_cast<CameraListViewController*>(top);
        if (!list || list->numberOfSections() < 2)
            return nullptr;
        list->selectRowAtIndexPath({1, 0});
        NavigationController* navigation = window->tabBarController()->selectedViewController();
        finishTransition(navigation);
        auto* screen = qobject_cast<OnePhotoViewController*>(navigation->topViewController());
        PhotoView* photo = screen ? screen->photoView() : nullptr;
        if (photo && zoomed)
            photo->zoomBy(2.5, QRectF(photo->rect()).center() + QPointF(40, 20));
        return nullptr;
    };
}

// Scrolls the table on top to its last row.
void scrollToEnd(ViewController* top) {
    auto* table = qobject_cast<TableViewController*>(top);
    for (int section = table ? table->numberOfSections() - 1 : -1; section >= 0; --section) {
        if (const int rows = table->numberOfRowsInSection(section); rows > 0) {
            table->tableView()->scrollToRow({section, rows - 1});
            return;
        }
    }
}

// Touches the console's row of the connected site with this name.
Setup consoleSiteRow(const QString& name) {
    return [name](ApplicationWindow* window, ViewController* top) -> QWidget* {
        auto* console = qobject_cast<ConsoleViewController*>(top);
        if (!console)
            return nullptr;
        const SiteList sites = ApplicationModel::sharedModel()->connectedSites();
        for (int index = 0; index < sites.size(); ++index) {
            if (sites.at(index)->name() == name) {
                console->selectRowAtIndexPath({1, index + 1});
                finishTransition(window->tabBarController()->selectedViewController());
                break;
            }
        }
        return nullptr;
    };
}

// The phone at the cabin.
const QString demoMobile = QStringLiteral("cabin-phone-lena");

// Runs the event loop until `done` or five seconds passed.
void waitFor(const std::function<bool()>& done) {
    for (QDeadlineTimer deadline(5000); !done() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// On the phone line's screen, once its calls came (the step waits for them, see callsOf): waits
// for the screen to list them, then does `action` with the screen and the window.
Setup onPhoneLine(const std::function<void(ApplicationWindow*, PhoneViewController*)>& action = {}) {
    return [action](ApplicationWindow* window, ViewController* top) -> QWidget* {
        auto* line = qobject_cast<PhoneViewController*>(top);
        if (!line)
            return nullptr;
        waitFor([line] { return line->numberOfRowsInSection(0) > 0; });
        if (action && line->numberOfRowsInSection(0) > 0) {
            action(window, line);
            finishTransition(window->tabBarController()->selectedViewController());
        }
        return nullptr;
    };
}

// A step whose touches need what the sites send (rows of a listing, a photo): `action` runs once
// `wait` answers nothing, from the step's wait, so a live tour gives the sites time first.
ScreenshotTour::Step afterArrival(const QString& file, int tab, std::function<QList<ViewController*>()> screens,
                                  std::function<QString()> wait, Setup action) {
    auto window = std::make_shared<QPointer<ApplicationWindow>>();
    auto done = std::make_shared<bool>(false);
    ScreenshotTour::Step step;
    step.file = file;
    step.tab = tab;
    step.screens = std::move(screens);
    step.setup = [window, done](ApplicationWindow* shown, ViewController*) -> QWidget* {
        *window = shown;
        *done = false;
        return nullptr;
    };
    step.waitFor = [window, done, wait = std::move(wait), action = std::move(action)]() -> QString {
        const QString missing = wait();
        if (!missing.isEmpty() || *done || !*window)
            return missing;
        *done = true;
        action(*window, (*window)->tabBarController()->selectedViewController()->topViewController());
        return {};
    };
    return step;
}

// Touches the newest call and, when the sheet for an unknown caller comes up, its button `button`.
void touchNewestCall(ApplicationWindow* window, PhoneViewController* line, const QString& button) {
    line->selectRowAtIndexPath({0, 0});
    finishTransition(window->tabBarController()->selectedViewController());
    if (button.isEmpty())
        return;
    // The sheet just shown: earlier ones may still wait for their deletion, hidden.
    const auto sheets = window->findChildren<ActionSheetView*>();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->dismissWithButtonTitle(button);
            break;
        }
    }
}
} // namespace

QList<ScreenshotTour::Step> ScreenshotTour::steps(const CredentialStore* credentials) {
    using Screens = QList<ViewController*>;
    const int console = 0;
    QList<Step> steps;
    steps.append({QStringLiteral("01-console"), console, {}, {}});
    steps.append({QStringLiteral("02-settings"), console, [] { return Screens{new SettingsViewController}; }, {}});
    steps.append({QStringLiteral("03-account"), console, accountFromSettings(credentials),
                  [](ApplicationWindow*, ViewController* top) -> QWidget* {
                      // The password comes from the store a moment after the screen appears.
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
                      if (auto* toggle = qobject_cast<QAbstractButton*>(
                              display ? display->tableView()->controlForRow({0, 1}) : nullptr))
                          toggle->click();
                      return nullptr;
                  }});
    steps.append({QStringLiteral("06-privacy-settings"), console, fromSettings<PrivacySettingsViewController>(), {}});
    steps.append({QStringLiteral("06-camera-cache-size"),
                  console,
                  [] {
                      return Screens{new SettingsViewController, new PrivacySettingsViewController,
                                     new PhotoCacheLimitViewController};
                  },
                  {}});
    steps.append({QStringLiteral("07-credits"), console, fromSettings<AboutTableViewController>(), {}});
    steps.append({QStringLiteral("08-web"), console, {}, openFirstNewsItem(false), true});
    steps.append({QStringLiteral("09-web-actions"), console, {}, openFirstNewsItem(true), true});
    steps.append({QStringLiteral("10-console-view"), console, {}, [](ApplicationWindow*, ViewController*) -> QWidget* {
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
                      if (screen && screen->controls())
                          screen->controls()->hide(false);
                      return nullptr;
                  },
                  false, historyOf(QStringLiteral("home-lamp-floor"))});
    // The meter's live readings arrive before its screen opens, and a device holding events is not
    // asked for its history: on the live demo its chart shows what arrived since sign-in.
    steps.append({QStringLiteral("29-meter-history"), devices, deviceScreen(QStringLiteral("home-meter")), {}});

    // The Snapshots tab with its lists and a snapshot's screen (its star then marked), the
    // Triggers tab with a type and two triggers (one that never fired), the Favorites tab, and the
    // overview of a site opened from its row on the console.
    const int snapshots = 2;
    steps.append({QStringLiteral("30-snapshots"), snapshots, {}, {}});
    steps.append({QStringLiteral("31-all-snapshots"), snapshots, {}, touchRows({0})});
    steps.append({QStringLiteral("32-categories"), snapshots, {}, touchRows({1})});
    steps.append({QStringLiteral("33-category"), snapshots, {}, touchRows({1, 1})});
    steps.append({QStringLiteral("34-sites"), snapshots, {}, touchRows({2})});
    steps.append({QStringLiteral("35-site-snapshots"), snapshots, {}, touchRows({2, 1})});
    const auto goodNight = snapshotScreen(QStringLiteral("home-snap-night"));
    steps.append({QStringLiteral("36-snapshot"), snapshots, goodNight, {}});
    steps.append({QStringLiteral("37-snapshot-favorite"), snapshots, goodNight, starred()});
    const int triggers = 3;
    steps.append({QStringLiteral("38-triggers"), triggers, {}, {}});
    steps.append({QStringLiteral("39-trigger-type"), triggers, {}, touchRows({3})});
    steps.append(
        {QStringLiteral("40-trigger"), triggers, triggerScreen(QStringLiteral("home-trigger-coffee")), starred()});
    steps.append(
        {QStringLiteral("41-trigger-never-fired"), triggers, triggerScreen(QStringLiteral("home-trigger-door")), {}});
    const int favorites = 4;
    const auto marked = [] {
        markFavorites({QStringLiteral("home-lamp-floor"), QStringLiteral("home-thermostat"),
                       QStringLiteral("home-snap-night"), QStringLiteral("home-trigger-coffee")});
        return QList<ViewController*>{};
    };
    steps.append({QStringLiteral("42-favorites"), favorites, marked, {}});
    steps.append({QStringLiteral("43-full-site"), console, {}, consoleSiteRow(QStringLiteral("Home"))});
    steps.append({QStringLiteral("44-full-site-end"),
                  console,
                  {},
                  [](ApplicationWindow* window, ViewController* top) -> QWidget* {
                      consoleSiteRow(QStringLiteral("Home"))(window, top);
                      scrollToEnd(window->tabBarController()->selectedViewController()->topViewController());
                      return nullptr;
                  }});

    // The phone line: its calls, the sheet for a caller not in the address book, the new card
    // "Add to Contacts" opens, and the caller's card once saved. Then the phone at the cabin and
    // its map.
    const auto line = deviceScreen(DemoHome::phoneLine);
    const auto calls = callsOf(DemoHome::phoneLine);
    steps.append(afterArrival(QStringLiteral("50-phone-line"), devices, line, calls, onPhoneLine()));
    steps.append(afterArrival(QStringLiteral("51-caller-not-found"), devices, line, calls,
                              onPhoneLine([](ApplicationWindow* window, PhoneViewController* screen) {
                                  touchNewestCall(window, screen, QString());
                              })));
    steps.append(afterArrival(QStringLiteral("52-new-contact"), devices, line, calls,
                              onPhoneLine([](ApplicationWindow* window, PhoneViewController* screen) {
                                  touchNewestCall(window, screen, QStringLiteral("Add to Contacts"));
                              })));
    steps.append(afterArrival(QStringLiteral("53-contact-card"), devices, line, calls,
                              onPhoneLine([](ApplicationWindow* window, PhoneViewController* screen) {
                                  NavigationController* stack = window->tabBarController()->selectedViewController();
                                  touchNewestCall(window, screen, QStringLiteral("Add to Contacts"));
                                  finishTransition(stack);
                                  if (auto* card = qobject_cast<ContactCardViewController*>(stack->topViewController()))
                                      card->save();
                                  finishTransition(stack);
                                  window->dismissOverlays();
                                  // Known now: the caller's card opens.
                                  touchNewestCall(window, screen, QString());
                              })));
    const auto mobile = deviceScreen(demoMobile);
    steps.append({QStringLiteral("54-mobile-device"), devices, mobile, {}});
    steps.append({QStringLiteral("55-device-map"), devices, mobile,
                  [](ApplicationWindow* window, ViewController*) -> QWidget* {
                      NavigationController* stack = window->tabBarController()->selectedViewController();
                      if (auto* screen = qobject_cast<TableViewController*>(stack->topViewController()))
                          screen->selectRowAtIndexPath({1, 1});
                      finishTransition(stack);
                      // The chosen device's callout opens half a second after its pin appears.
                      if (auto* map = qobject_cast<MobileDeviceLocationViewController*>(stack->topViewController()))
                          waitFor([map] { return !map->mapView()->selectedAnnotations().isEmpty(); });
                      settle(500);
                      return nullptr;
                  },
                  true});

    // A camera's photos by day, one photo opened (and zoomed in), then the recorder, a folder of
    // it and the details of two recordings (one with a copyright notice, one without a synopsis).
    const QString porch = QStringLiteral("home-camera-porch");
    const auto porchCamera = deviceScreen(porch);
    steps.append({QStringLiteral("60-camera-list"), devices, porchCamera, {}, false, photosOf(porch)});
    steps.append(
        afterArrival(QStringLiteral("61-camera-photo"), devices, porchCamera, photosOf(porch), openNewestPhoto(false)));
    steps.append(afterArrival(QStringLiteral("62-camera-photo-zoomed"), devices, porchCamera, photosOf(porch),
                              openNewestPhoto(true)));
    const QString garden = QStringLiteral("home-camera-garden");
    steps.append({QStringLiteral("63-camera-one-photo"), devices, deviceScreen(garden), {}, false, photosOf(garden)});
    const QString tivo = QStringLiteral("home-tivo");
    const auto recorder = deviceScreen(tivo);
    steps.append({QStringLiteral("64-recorder"), devices, recorder, {}, false, recordingsOf(tivo)});
    steps.append(
        afterArrival(QStringLiteral("65-recorder-folder"), devices, recorder, recordingsOf(tivo), touchRows({2})));
    steps.append(afterArrival(QStringLiteral("66-recorder-subfolder"), devices, recorder, recordingsOf(tivo),
                              touchRows({2, 2})));
    steps.append(
        afterArrival(QStringLiteral("67-recording-details"), devices, recorder, recordingsOf(tivo), touchRows({1})));
    steps.append(afterArrival(QStringLiteral("68-recording-no-synopsis"), devices, recorder, recordingsOf(tivo),
                              touchRows({3, 1})));
    // A desktop's own settings rows.
    steps.append({QStringLiteral("69-desktop-settings"), console, fromSettings<DesktopSettingsViewController>(), {}});
    steps.append({QStringLiteral("70-account-reconnect"), console, accountFromSettings(credentials),
                  [](ApplicationWindow*, ViewController* top) -> QWidget* {
                      auto* account = qobject_cast<OnlineViewController*>(top);
                      for (QDeadlineTimer deadline(5000);
                           account && account->isReadingPassword() && !deadline.hasExpired();)
                          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                      // The switch is the last row: scrolled into view.
                      if (account && account->tableView())
                          account->tableView()->scrollToRow({2, 0});
                      return nullptr;
                  }});
    return steps;
}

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
    names.sort();
    return names;
}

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
        window->dismissOverlays();
        const auto stacks = tabs->viewControllers();
        for (NavigationController* stack : stacks)
            stack->popToRootViewController(false);
        tabs->setSelectedIndex(step.tab);
        NavigationController* navigation = tabs->viewControllers().at(step.tab);
        if (step.screens) {
            const auto screens = step.screens();
            for (ViewController* screen : screens)
                navigation->pushViewController(screen, false);
        }
        settle();
        QWidget* subject = step.setup ? step.setup(window, navigation->topViewController()) : nullptr;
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
        if (subject && subject != window)
            delete subject;
    }
    window->dismissOverlays();
    const auto stacks = tabs->viewControllers();
    for (NavigationController* stack : stacks)
        stack->popToRootViewController(false);
    settle();
    return written;
}

QStringList ScreenshotTour::run(const QString& directory) {
    if (!QDir().mkpath(directory))
        return {};
    // The tour writes settings (the display switches): it keeps them in a folder of its own.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return {};
    const QString previousSettings = SettingsStore::storageDirectory();
    SettingsStore::setStorageDirectory(settingsFolder.path());
    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote (screenshots)"));
    DeviceInfo::current().setName(QStringLiteral("Demo Phone"));
    // As in the demo, the other phones of the account are shown (the phone at the cabin).
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::showMobileClients);

    QStringList written;
    if (DemoHome::load()) {
        ApplicationWindow* window = MainInterface::load();
        AlertPresenter::setCurrent(window);
        // The feed is not fetched for the tour: its items are the demo's.
        ConsoleViewController* console = MainInterface::console(window);
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& item : DemoHome::newsItems(now, 2))
            console->appendNewsItem(item);
        console->appendNewsItem(ConsoleViewController::failureItem());
        // Nor are the phone line's calls: they are the demo's, as the site "Home" logs them.
        DemoHome::addCalls(now);

        // The demo account has no password: the account screens read none, and no keychain is
        // asked (a server or a CI runner has none running).
        const MemoryCredentialStore noPassword;
        written = runSteps(window, steps(&noPassword), directory);
        AlertPresenter::setCurrent(nullptr);
        delete window;
        settle();
    }
    SettingsStore::setStorageDirectory(previousSettings);
    return written;
}
