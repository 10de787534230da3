#include "platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

#include "BuildConfig.h"
#include "platform/PlatformLog.h"

namespace {
// Each module is tried once; a loaded one stays loaded for the life of the process.
QHash<QString, QObject*>& triedModules() {
    static QHash<QString, QObject*> tried;
    return tried;
}

QStringList& testDirectories() {
    static QStringList directories;
    return directories;
}
} // namespace

QStringList ModuleLoader::moduleDirectories() {
    if (!testDirectories().isEmpty())
        return testDirectories();
    // The folders follow from where the program is and nothing else: a folder named in the
    // environment would let whoever sets the variable choose the code an installed application runs.
    QStringList directories;
    const QDir program(QCoreApplication::applicationDirPath());
    directories << program.filePath(
                       QStringLiteral("../%1/velmo-remote").arg(QLatin1String(BuildConfig::libraryDirectory)))
                << program.filePath(QStringLiteral("../lib/velmo-remote"));
    directories.removeDuplicates();
    return directories;
}

QObject* ModuleLoader::instance(const QString& moduleName) {
    QHash<QString, QObject*>& loaded = triedModules();
    const auto found = loaded.constFind(moduleName);
    if (found != loaded.constEnd())
        return found.value();
    QObject* root = nullptr;
    QStringList reasons;
    for (const QString& directory : moduleDirectories()) {
        QPluginLoader loader(QDir(directory).filePath(moduleName));
        root = loader.instance();
        if (root)
            break;
        reasons << loader.errorString();
    }
    if (!root)
        qCWarning(lcPlatform).noquote() << "the module" << moduleName
                                        << "cannot be loaded:" << reasons.join(QStringLiteral("; "));
    loaded.insert(moduleName, root);
    return root;
}

void ModuleLoader::setDirectoriesForTesting(const QStringList& directories) {
    testDirectories() = directories;
    triedModules().clear();
}
