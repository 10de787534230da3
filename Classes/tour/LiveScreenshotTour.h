#pragma once

#include <QString>
#include <QStringList>

class ApplicationWindow;

// The screen tour taken on a phone signed in to real sites (`--screenshots DIR` with an account):
// the window of the running application waits until the named sites have registered and the
// service reports the phone connected, then walks the tour's steps with the live home model,
// giving each step time for the history, calls, photos or recordings its screens ask for.
class LiveScreenshotTour {
public:
    // How long the sites have to register, and each step to receive what it waits for.
    static constexpr int defaultSitePatienceMs = 60000;
    static constexpr int defaultStepPatienceMs = 30000;

    // `sites` are the site names to wait for; none: the first site to register.
    LiveScreenshotTour(ApplicationWindow* window, QString directory, QStringList sites);

    // Waits, walks the steps and returns the files written; `missing` lists what never came
    // (the sites, or what a step waited for in vain), one line each.
    QStringList run(QStringList* missing);

private:
    // What the phone still waits for before the first picture: the connection and the sites.
    QString notYetRegistered() const;

    ApplicationWindow* m_window;
    QString m_directory;
    QStringList m_sites;
};
