#pragma once

#include <functional>

#include <QList>
#include <QString>

class QMenu;

// What the tray icon's menu holds, as data: the favourite appliances and lamps (on/off), the
// favourite snapshots (activate) and triggers (fire), then Show and Quit. The menu is rebuilt from
// it each time it opens, so it is always the store's current favourites and states.
class TrayMenuModel {
public:
    struct Entry {
        enum class Kind { Section, Device, Snapshot, Trigger, Show, Quit };
        Kind kind = Kind::Section;
        QString text;
        QString identifier;
        bool checkable = false;
        bool checked = false;
    };

    // The connection as the icon shows it.
    enum class State { Connected, Connecting, Disconnected };

    static QList<Entry> entries();
    // Switches a device, activates a snapshot or fires a trigger, as their screens do. Show and
    // Quit are the caller's.
    static void perform(const Entry& entry, bool checked);

    static State state();
    // "Velmo Remote" and the status line.
    static QString toolTip();

    // Fills `menu` with the entries; each action carries its entry's index (QAction::data) and
    // runs `perform` (or the callbacks for Show and Quit) when triggered.
    static void fillMenu(QMenu* menu, const QList<Entry>& entries, const std::function<void()>& show,
                         const std::function<void()>& quit);
};
