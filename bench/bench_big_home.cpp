// A home of thousands of devices in the app (scripts/bench-big-home generates it and runs this).
//
// First, when given a service (VELMO_BENCH_SERVICE: a test-service's service.env, VELMO_BENCH_ACCOUNT
// user:password, VELMO_BENCH_SITE the site's full address): the app's memory as it is used. The
// connection manager signs in and the site's environment comes into the model; the app's window
// is loaded; every browse list is opened (every list each tab leads to, each painted); ten device
// screens with their history charts are opened on top of each other; then everything is closed.
// The walk is done three times. Printed at each point: resident memory (VmRSS) and the heap in
// use (malloc's own count, which a freed block leaves at once where RSS may not).
//
// Then the benchmarks: each browse list reloaded and painted over a home read from
// VELMO_BENCH_BIG_HOME (an environment report, velmo-site --print-environment) and over one read
// from VELMO_BENCH_SMALL_HOME, with the rows the list holds and the cells it asked for per reload.
// A reload that costs what is painted takes about the same time at both sizes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchService.h"
#include "link/ReportReplay.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/browse/AllDevicesViewController.h"
#include "screens/browse/AllSnapshotsViewController.h"
#include "screens/browse/CategoriesViewController.h"
#include "screens/browse/CategoryViewController.h"
#include "screens/browse/FavoritesViewController.h"
#include "screens/browse/FullSiteViewController.h"
#include "screens/browse/LocationViewController.h"
#include "screens/browse/LocationsViewController.h"
#include "screens/browse/PlatformViewController.h"
#include "screens/browse/PlatformsViewController.h"
#include "screens/browse/TriggerTypeViewController.h"
#include "screens/browse/TriggersViewController.h"
#include "screens/browse/TypeViewController.h"
#include "screens/browse/TypesViewController.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"

namespace {
// ---- memory ----

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void sample(const char* point) {
    settle();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%-58s %8.1f MB RSS %8.1f MB heap in use\n", point, residentKiB() / 1024.0,
                double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
    std::fflush(stdout);
}

// Runs the event loop until `done` or `ms` milliseconds.
bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Marks every 20th device, every 10th snapshot and every 10th trigger, so Favorites has lists too.
void markFavorites() {
    ApplicationModel* model = ApplicationModel::sharedModel();
    const DeviceList devices = model->allDevices();
    for (qsizetype i = 0; i < devices.size(); i += 20)
        devices.at(i)->setFavorite(true);
    const SnapshotList snapshots = model->allSnapshots();
    for (qsizetype i = 0; i < snapshots.size(); i += 10)
        snapshots.at(i)->setFavorite(true);
    const TriggerList triggers = model->allTriggers();
    for (qsizetype i = 0; i < triggers.size(); i += 10)
        triggers.at(i)->setFavorite(true);
}

void paint(QWidget* window) {
    static QImage image;
    if (image.size() != window->size())
        image = QImage(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&image);
}

// Whether the rows of a list open lists (groups: locations, types, categories...), judged by its
// first row; lists of home objects open object screens and are not walked.
bool rowsOpenLists(ListViewController* list) {
    for (int section = 0; section < list->numberOfSections(); ++section) {
        if (list->numberOfRowsInSection(section) == 0)
            continue;
        ViewController* next = list->viewControllerForRow({section, 0});
        const bool opensList = qobject_cast<ListViewController*>(next) != nullptr;
        delete next;
        return opensList;
    }
    return false;
}

// Opens and paints every list the screen on top leads to, depth first; returns how many.
int openEveryList(NavigationController* stack, QWidget* window) {
    auto* list = qobject_cast<ListViewController*>(stack->topViewController());
    if (!list || !rowsOpenLists(list))
        return 0;
    int opened = 0;
    for (int section = 0; section < list->numberOfSections(); ++section) {
        for (int row = 0; row < list->numberOfRowsInSection(section); ++row) {
            auto* next = qobject_cast<ListViewController*>(list->viewControllerForRow({section, row}));
            if (!next)
                continue;
            stack->pushViewController(next, false);
            settle();
            paint(window);
            ++opened;
            opened += openEveryList(stack, window);
            stack->popViewController(false);
            settle();
        }
    }
    return opened;
}

void memoryWalk(const BenchService& target, QTemporaryDir& settings) {
    SettingsStore::standard()->setStringForKey(target.user, SettingsKeys::username);
    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote bench"));
    if (!CredentialStore::standard().writePassword(target.password).ok()) {
        std::fprintf(stderr, "bench_big_home: no keychain (run through scripts/bench-big-home)\n");
        return;
    }
    Q_UNUSED(settings);
    sample("at start (no model, no window)");
    XMPPManager* manager = XMPPManager::sharedManager();
    manager->setService(target.linkSettings());
    manager->go();
    if (!runUntil([] { return !ApplicationModel::sharedModel()->connectedSites().empty(); }, 120000)) {
        std::fprintf(stderr, "bench_big_home: the site did not register\n");
        return;
    }
    std::printf("site in the model: %lld devices, %lld snapshots, %lld triggers, %lld locations\n",
                qlonglong(ApplicationModel::sharedModel()->allDevices().size()),
                qlonglong(ApplicationModel::sharedModel()->allSnapshots().size()),
                qlonglong(ApplicationModel::sharedModel()->allTriggers().size()),
                qlonglong(ApplicationModel::sharedModel()->locations().size()));
    sample("signed in, the site in the model");
    markFavorites();

    ApplicationWindow* window = MainInterface::load();
    window->show();
    settle();
    paint(window);
    sample("window shown (console)");

    TabBarController* tabs = window->tabBarController();
    const DeviceList devices = ApplicationModel::sharedModel()->allDevices();
    for (int round = 1; round <= 3; ++round) {
        int lists = 0;
        for (int tab = 1; tab < int(tabs->viewControllers().size()); ++tab) {
            tabs->setSelectedIndex(tab);
            settle();
            paint(window);
            lists += 1 + openEveryList(tabs->viewControllers().at(tab), window);
        }
        // The console's site row: everything the site reported.
        tabs->setSelectedIndex(0);
        auto* site = new FullSiteViewController;
        site->setSite(ApplicationModel::sharedModel()->connectedSites().front()->name());
        tabs->viewControllers().at(0)->pushViewController(site, false);
        settle();
        paint(window);
        ++lists;
        if (round == 1)
            std::printf("lists opened and painted per round: %d\n", lists);
        sample(round == 1 ? "every browse list opened (site overview on top)" : "every browse list opened again");

        // Ten device screens with their charts, each pushed over the last.
        tabs->setSelectedIndex(1);
        NavigationController* stack = tabs->viewControllers().at(1);
        stack->pushViewController(new AllDevicesViewController, false);
        settle();
        int charted = 0;
        for (int i = 0; i < 10 && i < devices.size(); ++i) {
            const auto& device = devices.at(i);
            stack->pushViewController(DeviceViewController::controllerForDevice(device), false);
            settle();
            if (runUntil([&] { return !device->storedEvents().isEmpty(); }, 10000))
                ++charted;
            paint(window);
        }
        if (round == 1)
            std::printf("device screens with their history in the chart: %d of 10\n", charted);
        sample("ten device screens open, charts drawn");

        for (NavigationController* each : tabs->viewControllers())
            each->popToRootViewController(false);
        settle();
        paint(window);
        sample(round == 1 ? "all closed (every tab at its root)" : "all closed again");
    }
    delete window;
    settle();
    sample("window deleted");
    CredentialStore::standard().removePassword();
}

// ---- reloads ----

// Builds the home model from an environment report, as the app does when the site answers.
bool loadHome(const QString& file) {
    XMPPManager::resetSharedForTesting();
    ApplicationModel::resetSharedForTesting();
    FavoritesManager::resetSharedForTesting();
    QString error;
    const auto payload = ReportReplay::readPayload(QStringLiteral("bench@localhost/site"), file, &error);
    if (!payload)
        return false;
    ReportReplay replay({QStringLiteral("bench@localhost")}, {*payload});
    if (!replay.run(&error))
        return false;
    markFavorites();
    return true;
}

using ScreenMaker = std::function<ViewController*()>;

// The name of the group with the most members, so both homes show their fullest list of a kind.
QString largest(const QStringList& groups, const std::function<qsizetype(const QString&)>& size) {
    QString best = groups.value(0);
    for (const QString& group : groups)
        if (size(group) > size(best))
            best = group;
    return best;
}

void reloadAndPaint(benchmark::State& state, const char* homeVariable, const ScreenMaker& make) {
    const QString file = qEnvironmentVariable(homeVariable);
    if (file.isEmpty() || !loadHome(file)) {
        state.SkipWithError("no home: run through scripts/bench-big-home");
        return;
    }
    auto* screen = qobject_cast<TableViewController*>(make());
    NavigationController stack(screen);
    stack.resize(320, 411);
    stack.show();
    settle();
    TableView* table = screen->tableView();
    QImage image(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int cellsBefore = table->cellRequests();
    for (auto _ : state) {
        screen->reloadData();
        screen->layoutIfNeeded();
        table->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.counters["rows"] = double(table->rows().size());
    state.counters["cells_per_reload"] =
        double(table->cellRequests() - cellsBefore) / double(qMax<int64_t>(1, state.iterations()));
}

void registerReloads() {
    const auto model = [] { return ApplicationModel::sharedModel(); };
    const std::vector<std::pair<const char*, ScreenMaker>> screens{
        {"AllDevices", [] { return new AllDevicesViewController; }},
        {"Locations", [] { return new LocationsViewController; }},
        {"Location",
         [model] {
             std::shared_ptr<Location> best;
             for (const auto& location : model()->locations())
                 if (!best || model()->devicesForLocation(location).size() > model()->devicesForLocation(best).size())
                     best = location;
             auto* screen = new LocationViewController;
             screen->setLocation(best);
             return screen;
         }},
        {"Types", [] { return new TypesViewController; }},
        {"Type",
         [model] {
             auto* screen = new TypeViewController;
             screen->setType(largest(model()->allTypes(),
                                     [model](const QString& type) { return model()->devicesWithType(type).size(); }));
             return screen;
         }},
        {"Platforms", [] { return new PlatformsViewController; }},
        {"Platform",
         [model] {
             auto* screen = new PlatformViewController;
             screen->setPlatform(largest(model()->allPlatforms(), [model](const QString& platform) {
                 return model()->devicesWithPlatform(platform).size();
             }));
             return screen;
         }},
        {"AllSnapshots", [] { return new AllSnapshotsViewController; }},
        {"Categories", [] { return new CategoriesViewController; }},
        {"Category",
         [model] {
             auto* screen = new CategoryViewController;
             screen->setCategory(largest(model()->allCategories(), [model](const QString& category) {
                 return model()->snapshotsWithCategory(category).size();
             }));
             return screen;
         }},
        {"Triggers", [] { return new TriggersViewController; }},
        {"TriggerType",
         [model] {
             auto* screen = new TriggerTypeViewController;
             screen->setType(largest(model()->triggerTypes(),
                                     [model](const QString& type) { return model()->triggersForType(type).size(); }));
             return screen;
         }},
        {"Favorites", [] { return new FavoritesViewController; }},
        {"FullSite",
         [model] {
             auto* screen = new FullSiteViewController;
             screen->setSite(model()->allSites().value(0));
             return screen;
         }},
    };
    const std::pair<const char*, const char*> homes[] = {{"small_home", "VELMO_BENCH_SMALL_HOME"},
                                                         {"big_home", "VELMO_BENCH_BIG_HOME"}};
    for (const auto& [name, make] : screens) {
        for (const auto& [home, variable] : homes) {
            const std::string title = std::string("BM_Reload/") + name + "/" + home;
            benchmark::RegisterBenchmark(title.c_str(), [variable = variable, make = make](benchmark::State& state) {
                reloadAndPaint(state, variable, make);
            })->Unit(benchmark::kMicrosecond);
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    benchmark::Initialize(&argc, argv);
    if (const BenchService target = benchService(); target.valid()) {
        memoryWalk(target, settings);
        XMPPManager::resetSharedForTesting();
        settle();
    }
    registerReloads();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ApplicationModel::resetSharedForTesting();
    return 0;
}
