#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Loads the application's own modules (the web engine's, the map's, the sound player's, the
// address book's) the first time they are wanted, so that a launch does not load the large
// libraries behind them. A module lives in "velmo-remote" beside the application's libraries
// (`../lib/velmo-remote` from the program, or the installed library folder), and nowhere else: the
// environment chooses no folder. (Test programs, which sit elsewhere in the build tree, are pointed
// at the built modules with setDirectoriesForTesting.)
class ModuleLoader {
public:
    // The module's root object (a Qt plugin's instance, kept for the life of the process), or null
    // (with the reason logged once) when the module cannot be loaded.
    static QObject* instance(const QString& moduleName);
    // The module's interface, or null.
    template <typename Interface> static Interface* load(const QString& moduleName) {
        return qobject_cast<Interface*>(instance(moduleName));
    }
    // The folders searched, in order.
    static QStringList moduleDirectories();

    // For test programs: searches only `directories` from now on (the usual folders again when
    // empty), and forgets which modules were tried, so that the next request looks for them again
    // (a module already loaded stays in memory).
    static void setDirectoriesForTesting(const QStringList& directories);
};
