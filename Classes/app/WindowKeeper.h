#pragma once

#include <chrono>

#include <QObject>
#include <QString>

class QWidget;

// Desktop manners of the application's window: it opens where and as large as it was when last
// closed (kept in a small file of the settings folder), and closing it gives the commands still
// waiting in the request queue a moment to go out before the process ends. With an icon in the
// tray and "Keep Running in Tray" on (the default), closing only hides the window; the tray's
// Quit ends the process, after the same moment for the queue.
class WindowKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDrainLimit{1000};

    explicit WindowKeeper(QWidget* window, std::chrono::milliseconds drainLimit = defaultDrainLimit);

    // Where the geometry is kept: "window.ini" in the settings folder.
    static QString geometryFile();
    // Puts the window where it was last closed; leaves it as it is when nothing (usable) was kept.
    void restoreGeometry();
    void saveGeometry() const;
    // Keeps the event loop running until the request queue is empty or the drain limit has passed,
    // saying so in the log. Returns how many requests are left unsent.
    int drainQueue() const;

    // An icon in the tray can bring the window back: closing then hides it when the setting says so.
    void setTrayPresent(bool present) { m_trayPresent = present; }
    bool keepsRunningInTray() const;
    // Ends the application as closing the window without a tray does.
    void quit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::chrono::milliseconds m_drainLimit;
    bool m_trayPresent = false;
    bool m_quitting = false;
};
