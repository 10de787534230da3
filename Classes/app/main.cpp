#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "app/CommandLineOptions.h"
#include "app/Probe.h"

int main(int argc, char* argv[]) {
    CommandLineOptions options;
    if (!options.parse(argc, argv)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(options.errorText()));
        return 2;
    }
    if (options.helpRequested()) {
        std::fprintf(stdout, "%s", qUtf8Printable(options.helpText()));
        return 0;
    }

    if (options.probeSeconds) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmo Remote"));
        QCoreApplication::setOrganizationName(QStringLiteral("Velmo"));
        options.applyStorage();
        QString error;
        if (!options.storeAccount(&error)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            return Probe::SignInFailed;
        }
        options.applyService();
        Probe probe(*options.probeSeconds);
        return probe.run();
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Remote"));
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    options.applyStorage();
    QString error;
    if (!options.storeAccount(&error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 2;
    }
    options.applyService();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmo Remote"));
    window.resize(320, 480);
    auto* label = new QLabel(QStringLiteral("Velmo Remote"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return application.exec();
}
