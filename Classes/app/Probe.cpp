#include "app/Probe.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "app/NotificationNames.h"
#include "link/XMPPManager.h"
#include "platform/NotificationCenter.h"

namespace {
const QString siteStatus = QStringLiteral("Connected to Velmo Online.");
} // namespace

Probe::Probe(int seconds)
    : m_seconds(seconds) {
    AlertPresenter::setCurrent(this);
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) { onXmppUpdated(); });
    // Asked for credentials: missing, or refused by the service.
    center.addObserver(this, NotificationNames::fetchCredentials,
                       [this](const auto&) { finish(SignInFailed); });
}

Probe::~Probe() {
    NotificationCenter::defaultCenter().removeObserver(this);
    AlertPresenter::setCurrent(nullptr);
}

int Probe::run() {
    XMPPManager* manager = XMPPManager::sharedManager();
    m_lastStatus = manager->connectionStatus();
    printLine(QStringLiteral("status: ") + m_lastStatus);
    QTimer::singleShot(m_seconds * 1000, this,
                       [this] { finish(m_sitesRegistered > 0 ? SiteRegistered : NoSite); });
    manager->go();
    return QCoreApplication::exec();
}

void Probe::onXmppUpdated() {
    const QString status = XMPPManager::sharedManager()->connectionStatus();
    if (status != m_lastStatus) {
        m_lastStatus = status;
        printLine(QStringLiteral("status: ") + status);
        if (status == QLatin1String("Unable to connect to service."))
            finish(SignInFailed);
    }
    // Report processing sets this text each time a new site registers.
    if (status == siteStatus)
        m_sitesRegistered = qMax(m_sitesRegistered, 1);
    // HOOK(model): once ApplicationModel exists, print "site: NAME (N devices)" here for every
    // site of ApplicationModel::sharedModel()->allSites() not in m_printedSites, add it there, and
    // count m_sitesRegistered from them.
}

void Probe::showAlert(const QString& title, const QString& message, const QString&) {
    std::fprintf(stderr, "alert: %s: %s\n", qUtf8Printable(title), qUtf8Printable(message));
    std::fflush(stderr);
}

void Probe::printLine(const QString& line) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

void Probe::finish(int code) {
    m_exitCode = code;
    QCoreApplication::exit(code);
}
