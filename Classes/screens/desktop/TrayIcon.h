#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QMenu;
class QSystemTrayIcon;

// The application's icon in the desktop's tray, where the desktop has one: the connection state
// in its colour and tooltip, and the menu of TrayMenuModel. Clicking it shows the window.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Whether the desktop shows tray icons (StatusNotifierItem or the older tray protocol).
    static bool isAvailable();

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    bool isVisible() const;
    // Where the desktop shows the icon, on the screen; empty until a tray has taken it in.
    QRect geometry() const;
    // The menu as it is now (rebuilt each time it is about to open).
    QMenu* menu() const { return m_menu; }
    void rebuildMenu();
    // Redraws the icon and the tooltip from the connection's status.
    void updateState();
    QString toolTip() const;

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    QPointer<QSystemTrayIcon> m_icon;
    QMenu* m_menu = nullptr;
};
