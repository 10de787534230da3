/*
 * Waits for the wanted sites and the connected status, then lets ScreenshotTour walk its steps on
 * the given window. The wait keeps asking notYetRegistered() what is still absent, and an empty
 * answer means the tour can start.
 */
#include "tour/LiveScreenshotTour.h"

#include <QLoggingCategory>

#include "link/XMPPManager.h"
#include "tour/ScreenshotTour.h"
#include "tour/TourLog.h"

namespace {
// The status of a phone whose sites have answered.
const QString connectedStatus = QStringLiteral("Connected to Velmo Online.");
} // namespace

LiveScreenshotTour::LiveScreenshotTour(ApplicationWindow* window, QString directory, QStringList sites)
    : m_window(window)
    , m_directory(std::move(directory))
    , m_sites(std::move(sites)) {}

QString LiveScreenshotTour::notYetRegistered() const {
    const QStringList registered = ScreenshotTour::siteNames();
    QStringList absent;
    for (const QString& site : m_sites) {
        if (!registered.contains(site))
            absent << site;
    }
    if (!absent.isEmpty())
        return QStringLiteral("the site(s) %1").arg(absent.join(QStringLiteral(", ")));
    // Matters only when no sites were named: then the first one to register is enough.
    if (registered.isEmpty())
        return QStringLiteral("any site");
    const QString status = XMPPManager::sharedManager()->connectionStatus();
    // The whole text is compared, so connectedStatus must match the manager's wording exactly.
    if (status != connectedStatus)
        return QStringLiteral("the status \"%1\" (it reads \"%2\")").arg(connectedStatus, status);
    return {};
}

QStringList LiveScreenshotTour::run(QStringList* missing) {
    // After a timeout this holds the last answer, which becomes the line in `missing`, and no
    // picture is taken.
    const QString absent = ScreenshotTour::waitUntil([this] { return notYetRegistered(); }, defaultSitePatienceMs);
    if (!absent.isEmpty()) {
        if (missing)
            *missing << QStringLiteral("%1 never came").arg(absent);
        return {};
    }
    qCInfo(lcTour).noquote() << "sites registered:" << ScreenshotTour::siteNames().join(QStringLiteral(", "));
    return ScreenshotTour::runSteps(m_window, ScreenshotTour::steps(), m_directory, defaultStepPatienceMs, missing);
}
