/*
 * Signs in without a window and turns what happens into printed lines and an exit code. run()
 * starts a timer with the sign-in limit and enters the event loop; notifications and that timer
 * drive the rest. The first update that finds the manager connected restarts the same timer with
 * the caller's seconds. m_sitesAsked records this, and so tells the timeout which phase ran out.
 */
#include "app/Probe.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

Probe::Probe(int seconds)
    : m_seconds(seconds) {
    AlertPresenter::setCurrent(this);
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) { onXmppUpdated(); });
    // Asked for credentials: missing, or refused by the service.
    center.addObserver(this, NotificationNames::fetchCredentials, [this](const auto&) { finish(SignInFailed); });
}

// The observers capture this object, so they must be removed before it goes away.
Probe::~Probe() {
    NotificationCenter::defaultCenter().removeObserver(this);
    AlertPresenter::setCurrent(nullptr);
}

int Probe::run() {
    XMPPManager* manager = XMPPManager::sharedManager();
    m_lastStatus = manager->connectionStatus();
    printLine(QStringLiteral("status: ") + m_lastStatus);
    // Created and started before go(), because onXmppUpdated() uses the timer as soon as an update
    // finds the manager connected.
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_sitesAsked) {
            std::fprintf(stderr, "probe: not signed in after %d seconds\n", signInLimitSeconds);
            finish(SignInFailed);
        } else {
            finish(m_sitesRegistered > 0 ? SiteRegistered : NoSite);
        }
    });
    m_deadline->start(signInLimitSeconds * 1000);
    manager->go();
    return QCoreApplication::exec();
}

void Probe::onXmppUpdated() {
    XMPPManager* manager = XMPPManager::sharedManager();
    if (!m_sitesAsked && manager->connected()) {
        // The roster is in and its resources are being asked: their time starts now.
        m_sitesAsked = true;
        // Replaces what is left of the sign-in limit. With --probe 10 and a connection after 4
        // seconds, the probe ends at about 14 seconds, not 60.
        m_deadline->start(m_seconds * 1000);
    }
    const QString status = manager->connectionStatus();
    if (status != m_lastStatus) {
        m_lastStatus = status;
        printLine(QStringLiteral("status: ") + status);
        // Matched by its wording, so this text must stay the same as the manager's status.
        if (status == QLatin1String("Unable to connect to service."))
            finish(SignInFailed);
    }
    // Report processing posts "xmpp_updated" each time a new site registers.
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto sites = model->connectedSites();
    for (const auto& site : sites) {
        if (m_printedSites.contains(site.get()))
            continue;
        m_printedSites.insert(site.get());
        const int devices = int(model->devicesForSite(site->name()).size());
        printLine(QStringLiteral("site: %1 (%2 devices)").arg(site->name()).arg(devices));
    }
    // Counts the sites printed so far, so one that disconnects again still makes the result
    // SiteRegistered.
    m_sitesRegistered = int(m_printedSites.size());
}

void Probe::showAlert(const QString& title, const QString& message, const QString&) {
    std::fprintf(stderr, "alert: %s: %s\n", qUtf8Printable(title), qUtf8Printable(message));
    std::fflush(stderr);
}

void Probe::printLine(const QString& line) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// exit() only tells the event loop to return; the caller carries on, so onXmppUpdated() can still
// print sites after a failed status.
void Probe::finish(int code) {
    m_exitCode = code;
    QCoreApplication::exit(code);
}
