#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "platform/AlertPresenter.h"

class QTimer;

// `velmo-remote --probe SECONDS`: the link and the model without a window. Signs in with the
// stored account and prints each status change and each site that registers as a line on
// standard output; alerts go to standard error. The sites get SECONDS to answer once they have
// been asked (the first roster); signing in has a limit of its own, so that a slow connection
// does not eat the sites' time.
class Probe : public QObject, public AlertPresenter {
    Q_OBJECT
public:
    enum ExitCode { SiteRegistered = 0, NoSite = 1, SignInFailed = 2 };
    static constexpr int signInLimitSeconds = 60;

    explicit Probe(int seconds);
    ~Probe() override;

    // Runs the event loop until the time is up or sign-in failed; returns the exit code.
    int run();

    void showAlert(const QString& title, const QString& message, const QString& button) override;

private:
    void onXmppUpdated();
    void printLine(const QString& line);
    void finish(int code);

    int m_seconds;
    QTimer* m_deadline = nullptr;
    bool m_sitesAsked = false;
    QString m_lastStatus;
    int m_sitesRegistered = 0;
    QSet<const void*> m_printedSites; // Site records already printed (names may repeat or be empty)
    int m_exitCode = NoSite;
};
