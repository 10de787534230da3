#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "platform/AlertPresenter.h"

// `velmo-remote --probe SECONDS`: the link and the model without a window. Signs in with the
// stored account and prints each status change and each site that registers as a line on
// standard output; alerts go to standard error.
class Probe : public QObject, public AlertPresenter {
    Q_OBJECT
public:
    enum ExitCode { SiteRegistered = 0, NoSite = 1, SignInFailed = 2 };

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
    QString m_lastStatus;
    int m_sitesRegistered = 0;
    QSet<QString> m_printedSites;
    int m_exitCode = NoSite;
};
