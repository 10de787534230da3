/*
 * Finds a Qt plugin that makes web views and hands out views from it. A request for a view asks
 * for the factory, whose first call tries the candidate folders in turn and keeps the outcome, a
 * factory or null, in a static local. A failed search is therefore not repeated: later requests
 * get null without a second log line.
 */
#include "screens/WebEngineLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>

#include "BuildConfig.h"
#include "screens/WebViewFactory.h"

Q_LOGGING_CATEGORY(lcWebEngine, "velmo.screens")

namespace {
const QString moduleName = QStringLiteral("velmo-webengine");
} // namespace

QStringList WebEngineLoader::moduleDirectories() {
    QStringList directories;
    const QString fromEnvironment = qEnvironmentVariable("VELMO_MODULE_DIR");
    if (!fromEnvironment.isEmpty())
        directories << fromEnvironment;
    const QDir program(QCoreApplication::applicationDirPath());
    directories << program.filePath(QStringLiteral("../%1/velmo-remote").arg(QLatin1String(BuildConfig::libraryDirectory)))
                << program.filePath(QStringLiteral("../lib/velmo-remote"));
    // When the build's library directory is "lib", both program-relative paths are equal; dropping
    // the repeat keeps one folder from being tried and reported twice.
    directories.removeDuplicates();
    return directories;
}

WebViewFactory* WebEngineLoader::factory() {
    // Loaded once; the module stays loaded for the life of the process.
    static WebViewFactory* const loaded = [] () -> WebViewFactory* {
        QStringList reasons;
        for (const QString& directory : moduleDirectories()) {
            // Destroying a QPluginLoader does not unload its library, so the factory outlives this
            // local.
            QPluginLoader loader(QDir(directory).filePath(moduleName));
            if (auto* factory = qobject_cast<WebViewFactory*>(loader.instance()))
                return factory;
            reasons << loader.errorString();
        }
        qCWarning(lcWebEngine).noquote() << "the web engine module cannot be loaded:" << reasons.join(QStringLiteral("; "));
        return nullptr;
    }();
    return loaded;
}

QWidget* WebEngineLoader::createWebView(QWidget* parent) {
    WebViewFactory* engine = factory();
    return engine ? engine->createWebView(parent) : nullptr;
}
