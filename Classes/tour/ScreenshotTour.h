#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ApplicationWindow;
class CredentialStore;
class QWidget;
class ViewController;

// Walks the screens and saves each as a PNG: the visual check for people
// (`velmo-remote --screenshots DIR`). The walk is a table of steps that read whatever home model
// the process holds, so the same steps serve an offline model read from the demo homes and a
// phone signed in to the running demo sites.
class ScreenshotTour {
public:
    struct Step {
        // The picture's name, without ".png".
        QString file;
        // The tab whose stack shows the screens.
        int tab = 0;
        // The screens pushed over the tab's root, in order; none shows the root itself.
        std::function<QList<ViewController*>()> screens;
        // Run once the screens are shown (a touch that brings up an alert, say). May return a
        // widget to photograph instead of the window; the tour deletes it afterwards.
        std::function<QWidget*(ApplicationWindow* window, ViewController* top)> setup;
        // The web view and the map draw through OpenGL, which the offscreen platform lacks.
        bool needsOpenGL = false;
        // What the shown screens still wait for from the sites ("the history of Floor Lamp"), or
        // an empty text once it has arrived. Asked after the setup, until the tour's patience
        // runs out.
        std::function<QString()> waitFor;
    };

    // The account screens read and store the password in `credentials`, the keychain when none
    // is given.
    static QList<Step> steps(const CredentialStore* credentials = nullptr);

    // Shows each step in the window, starting each from the roots of every tab with nothing over
    // them, and saves it in `directory`. Steps that need OpenGL are skipped on the offscreen
    // platform. A step whose `waitFor` still names something after `patienceMs` is photographed
    // as it stands, and what never came goes to `missing` (one line per step). Each picture
    // carries, as PNG text, the sites of the home model ("Sites") and the connection status
    // ("Status") at the moment it was taken. Returns the files written.
    static QStringList runSteps(ApplicationWindow* window, const QList<Step>& steps, const QString& directory,
                                int patienceMs = 0, QStringList* missing = nullptr);

    // Runs the event loop until `missing` answers an empty text or `timeoutMs` passes. Returns
    // the last answer: empty when everything came.
    static QString waitUntil(const std::function<QString()>& missing, int timeoutMs);

    // The names of the sites in the home model, sorted.
    static QStringList siteNames();

    // The whole tour offline: the demo home, a window of its own, every step. Returns the files
    // written; an empty list when the folder cannot be written.
    static QStringList run(const QString& directory);
};
