/*
 * Finds a plugin by name in an ordered list of directories, loads it with QPluginLoader and hands
 * out its root object. The first directory that yields an object wins, and the outcome is
 * remembered by module name.
 */
#include "screens/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

#include "BuildConfig.h"

Q_LOGGING_CATEGORY(lcModules, "velmo.screens")

QStringList ModuleLoader::moduleDirectories() {
    QStringList directories;
    const QString fromEnvironment = qEnvironmentVariable("VELMO_MODULE_DIR");
    // Placed first, so a module here takes precedence over one of the same name beside the
    // program.
    if (!fromEnvironment.isEmpty())
        directories << fromEnvironment;
    const QDir program(QCoreApplication::applicationDirPath());
    directories << program.filePath(QStringLiteral("../%1/velmo-remote").arg(QLatin1String(BuildConfig::libraryDirectory)))
                << program.filePath(QStringLiteral("../lib/velmo-remote"));
    // With a library directory of "lib" both paths above are equal and would be tried twice.
    directories.removeDuplicates();
    return directories;
}

QObject* ModuleLoader::instance(const QString& moduleName) {
    // Each module is tried once; a loaded one stays loaded for the life of the process.
    static QHash<QString, QObject*> loaded;
    const auto found = loaded.constFind(moduleName);
    if (found != loaded.constEnd())
        return found.value();
    QObject* root = nullptr;
    QStringList reasons;
    for (const QString& directory : moduleDirectories()) {
        // Destroying a QPluginLoader does not unload its library, so root stays valid after the
        // loop.
        QPluginLoader loader(QDir(directory).filePath(moduleName));
        root = loader.instance();
        if (root)
            break;
        reasons << loader.errorString();
    }
    if (!root)
        qCWarning(lcModules).noquote() << "the module" << moduleName << "cannot be loaded:" << reasons.join(QStringLiteral("; "));
    // A failure is stored too, as null, so later calls neither search nor warn again.
    loaded.insert(moduleName, root);
    return root;
}
