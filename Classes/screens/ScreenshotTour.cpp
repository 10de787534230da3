#include "screens/ScreenshotTour.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/Site.h"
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
#include "screens/ThermostatViewController.h"
#include "screens/WebViewController.h"

Q_LOGGING_CATEGORY(lcTour, "velmo.screens")

namespace {
// Lets layouts, animations and deferred deletions settle.
void settle(int milliseconds = 50) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (timer.elapsed() < milliseconds);
}

// A small home of two sites for the screens to show.
void loadDemoHome() {
    ApplicationModel* model = ApplicationModel::sharedModel();
    const QByteArray devices = R"(<ds>
        <d t="Lamp" i="demo-lamp-1" n="Hall Lamp" l="Hall" p="X10" lv="128" s="Home"/>
        <d t="Appliance" i="demo-fan-1" n="Porch Fan" l="Porch" p="X10" lv="0" s="Home"/>
        <d t="Controller" i="demo-cm15" n="CM15A" p="X10" m="CM15A" lv="255" s="Home"/>
        <d t="Lamp" i="demo-lamp-2" n="Dock Light" l="Dock" p="Insteon" lv="0" s="Lake House"/>
        <d t="Thermostat" i="demo-thermostat" n="Hall Thermostat" l="Hall" p="X10" md="Heat" tp="69" hp="68" s="Home"/>
        <d t="House" i="demo-house-a" n="House Code A" a="A" p="X10" s="Home"/>
        <d t="Chime" i="demo-chime" n="Door Chime" l="Hall" p="X10" s="Home"/>
        <d t="Lock" i="demo-lock" n="Front Door" l="Hall" p="Z-Wave" s="Home"/>
      </ds>)";
    const XmlDocument document = XmlDocument::parse(devices);
    for (xmlNodePtr element : XmlDocument::childElements(document.root(), "d")) {
        if (auto device = Device::deviceForXmlElement(element)) {
            device->setSite(XmlDocument::attribute(element, "s").value_or(QString()));
            model->addDevice(device);
        }
    }
    for (const char* name : {"Home", "Lake House"}) {
        auto site = std::make_shared<Site>();
        site->setName(QString::fromUtf8(name));
        model->addSite(site);
    }
}

class Tour {
public:
    explicit Tour(const QString& directory)
        : m_directory(directory) {}

    bool save(QWidget* widget, const QString& name) {
        settle();
        const QString path = m_directory.filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            qCWarning(lcTour) << "cannot write" << path;
            return false;
        }
        m_written << path;
        return true;
    }
    QStringList written() const { return m_written; }

private:
    QDir m_directory;
    QStringList m_written;
};
} // namespace

QStringList ScreenshotTour::run(const QString& directory) {
    if (!QDir().mkpath(directory))
        return {};
    Tour tour(directory);
    // The tour writes settings (the display switches): it keeps them in a folder of its own.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return {};
    const QString previousSettings = SettingsStore::storageDirectory();
    SettingsStore::setStorageDirectory(settingsFolder.path());
    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote (screenshots)"));
    DeviceInfo::current().setName(QStringLiteral("Demo Phone"));

    loadDemoHome();
    XMPPManager* manager = XMPPManager::sharedManager();
    manager->setConnectionStatus(QStringLiteral("Discovering online sites..."));
    manager->setConnected(true);

    ApplicationWindow* window = MainInterface::load();
    AlertPresenter::setCurrent(window);
    NavigationController* navigation = window->tabBarController()->selectedViewController();
    ConsoleViewController* console = MainInterface::console(window);

    // The feed is not fetched for the tour: its items are the demo's.
    const QDateTime now = QDateTime::currentDateTime();
    console->appendNewsItem(
        {{QStringLiteral("title"), QStringLiteral("Velmo Online maintenance tonight")},
         {QStringLiteral("link"), QStringLiteral("https://velmo.online/news/maintenance")},
         {QStringLiteral("date"), now.addSecs(-3725)}});
    console->appendNewsItem({{QStringLiteral("title"), QStringLiteral("New: thermostat schedules")},
                             {QStringLiteral("link"), QStringLiteral("https://velmo.online/news/schedules")},
                             {QStringLiteral("date"), now.addDays(-3)}});
    console->appendNewsItem(ConsoleViewController::failureItem());
    window->show();
    if (!tour.save(window, QStringLiteral("01-console")))
        return {};

    auto push = [&](ViewController* screen, const QString& name) {
        navigation->pushViewController(screen, false);
        tour.save(window, name);
    };
    push(new SettingsViewController, QStringLiteral("02-settings"));
    auto* account = new OnlineViewController;
    navigation->pushViewController(account, false);
    // The password comes from the keychain a moment after the screen appears.
    for (QDeadlineTimer deadline(5000); account->isReadingPassword() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    tour.save(window, QStringLiteral("03-account"));
    navigation->popViewController(false);
    auto* display = new DisplaySettingsViewController;
    push(display, QStringLiteral("04-display-settings"));
    if (auto* toggle = qobject_cast<QAbstractButton*>(display->tableView()->controlForRow({0, 1})))
        toggle->click();
    tour.save(window, QStringLiteral("05-restart-alert"));
    window->dismissOverlays();
    navigation->popViewController(false);
    push(new PrivacySettingsViewController, QStringLiteral("06-privacy-settings"));
    navigation->popViewController(false);
    push(new AboutTableViewController, QStringLiteral("07-credits"));
    navigation->popToRootViewController(false);

    // The web screen needs OpenGL, which the offscreen platform does not have.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        auto* web = new WebViewController;
        web->setTitle(QStringLiteral("Velmo Online maintenance tonight"));
        web->setUrlString(QStringLiteral("https://velmo.online/news/maintenance"));
        push(web, QStringLiteral("08-web"));
        web->webActions();
        tour.save(window, QStringLiteral("09-web-actions"));
        navigation->popToRootViewController(false);
    }

    // The Devices tab and its lists, then device screens on its stack: a lamp with its panel open,
    // a thermostat with its setting screens, a house code, a chime and a lock (no controls).
    // Rows and the panel's buttons push their screens animated.
    auto finishTransition = [&] {
        while (navigation->isAnimating())
            settle();
    };
    window->tabBarController()->setSelectedIndex(1);
    navigation = window->tabBarController()->selectedViewController();
    tour.save(window, QStringLiteral("11-devices"));
    auto openRow = [&](int row, const QString& name) {
        auto* list = qobject_cast<TableViewController*>(navigation->topViewController());
        list->selectRowAtIndexPath({0, row});
        finishTransition();
        tour.save(window, name);
    };
    openRow(0, QStringLiteral("12-all-devices"));
    navigation->popToRootViewController(false);
    openRow(1, QStringLiteral("13-locations"));
    openRow(1, QStringLiteral("14-location"));
    navigation->popToRootViewController(false);
    openRow(2, QStringLiteral("15-types"));
    openRow(4, QStringLiteral("16-type"));
    navigation->popToRootViewController(false);
    openRow(3, QStringLiteral("17-platforms"));
    navigation->popToRootViewController(false);

    auto deviceScreen = [&](const char* identifier) {
        return DeviceViewController::controllerForDevice(
            ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier)));
    };
    push(deviceScreen("demo-lamp-1"), QStringLiteral("18-lamp"));
    navigation->popToRootViewController(false);
    auto* thermostatScreen = qobject_cast<ThermostatViewController*>(deviceScreen("demo-thermostat"));
    push(thermostatScreen, QStringLiteral("19-thermostat"));
    thermostatScreen->controls()->hide(false);
    tour.save(window, QStringLiteral("20-panel-closed"));
    thermostatScreen->controls()->show(false);
    thermostatScreen->promptForMode();
    finishTransition();
    tour.save(window, QStringLiteral("21-thermostat-mode"));
    navigation->popViewController(false);
    thermostatScreen->toggleFan();
    finishTransition();
    tour.save(window, QStringLiteral("22-fan-state"));
    navigation->popViewController(false);
    thermostatScreen->promptForCoolPoint();
    finishTransition();
    tour.save(window, QStringLiteral("23-cool-point"));
    navigation->popViewController(false);
    thermostatScreen->promptForHeatPoint();
    finishTransition();
    tour.save(window, QStringLiteral("24-heat-point"));
    navigation->popToRootViewController(false);
    push(deviceScreen("demo-house-a"), QStringLiteral("25-house"));
    navigation->popToRootViewController(false);
    push(deviceScreen("demo-chime"), QStringLiteral("26-chime"));
    navigation->popToRootViewController(false);
    push(deviceScreen("demo-lock"), QStringLiteral("27-lock"));
    navigation->popToRootViewController(false);

    ConsoleView consoleView;
    consoleView.resize(320, 180);
    consoleView.show();
    tour.save(&consoleView, QStringLiteral("10-console-view"));

    AlertPresenter::setCurrent(nullptr);
    delete window;
    settle();
    SettingsStore::setStorageDirectory(previousSettings);
    return tour.written();
}
