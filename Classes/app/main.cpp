#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>

#include "platform/CredentialStore.h"
#include "platform/SettingsStore.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Remote"));
    QApplication::setOrganizationName(QStringLiteral("Velmo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmo Remote: watch and control your home."));
    parser.addHelpOption();
    const QCommandLineOption settingsDir(
        QStringLiteral("settings-dir"),
        QStringLiteral("Keep settings and data in DIR instead of the user's folder."), QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    parser.process(application);

    if (parser.isSet(settingsDir)) {
        SettingsStore::setStorageDirectory(parser.value(settingsDir));
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote (%1)").arg(SettingsStore::storageDirectory()));
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmo Remote"));
    window.resize(320, 480);
    auto* label = new QLabel(QStringLiteral("Velmo Remote"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return application.exec();
}
