#include "app/CommandLineOptions.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/SettingsKeys.h"
#include "link/XMPPManager.h"
#include "model/LocationManager.h"
#include "platform/CredentialStore.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsStore.h"

bool CommandLineOptions::parse(int argc, char** argv) {
    m_argc = argc;
    m_argv = argv;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmo Remote: watch and control your home."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption settingsDirOption(
        QStringLiteral("settings-dir"),
        QStringLiteral("Keep settings and data in DIR instead of the user's folder."), QStringLiteral("DIR"));
    const QCommandLineOption domainOption(QStringLiteral("service-domain"),
                                          QStringLiteral("XMPP domain of the accounts."),
                                          QStringLiteral("DOMAIN"));
    const QCommandLineOption hostOption(QStringLiteral("service-host"),
                                        QStringLiteral("Host to connect to (default: the domain)."),
                                        QStringLiteral("HOST"));
    const QCommandLineOption portOption(QStringLiteral("service-port"), QStringLiteral("XMPP client port."),
                                        QStringLiteral("PORT"));
    const QCommandLineOption caOption(
        QStringLiteral("ca-file"), QStringLiteral("CA bundle (PEM) that must sign the service certificate."),
        QStringLiteral("FILE"));
    const QCommandLineOption newsOption(QStringLiteral("news-url"), QStringLiteral("News feed address."),
                                        QStringLiteral("URL"));
    const QCommandLineOption usernameOption(QStringLiteral("username"),
                                            QStringLiteral("Store NAME as the account's user name first."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password-stdin"),
        QStringLiteral(
            "Read the account password from the first line of standard input and keep it in the keychain."));
    const QCommandLineOption probeOption(
        QStringLiteral("probe"),
        QStringLiteral(
            "No window: sign in, print each status change and each site that registers, give the "
            "sites SECONDS to answer once asked, then exit (0: a site registered, 1: none did, 2: "
            "sign-in failed)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption screenshotsOption(
        QStringLiteral("screenshots"), QStringLiteral("Save every screen as a PNG in DIR, then quit."),
        QStringLiteral("DIR"));
    const QCommandLineOption nmeaOption(
        QStringLiteral("nmea-file"),
        QStringLiteral("Replay the NMEA track in FILE as this phone's position."), QStringLiteral("FILE"));
    parser.addOptions({help, settingsDirOption, domainOption, hostOption, portOption, caOption, newsOption,
                       usernameOption, passwordOption, probeOption, screenshotsOption, nmeaOption});
    if (!parser.parse(arguments)) {
        m_error = parser.errorText();
        return false;
    }
    m_helpRequested = parser.isSet(help);
    if (m_helpRequested) {
        // helpText() needs the application object for the program name.
        QCoreApplication application(m_argc, m_argv);
        m_help = parser.helpText();
    }

    auto text = [&](const QCommandLineOption& option) -> std::optional<QString> {
        return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
    };
    settingsDir = text(settingsDirOption);
    serviceDomain = text(domainOption);
    serviceHost = text(hostOption);
    caFile = text(caOption);
    newsUrl = text(newsOption);
    screenshotsDir = text(screenshotsOption);
    username = text(usernameOption);
    nmeaFile = text(nmeaOption);
    passwordStdin = parser.isSet(passwordOption);
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            m_error = QStringLiteral("--service-port needs a port number from 1 to 65535.");
            return false;
        }
        servicePort = quint16(port);
    }
    if (parser.isSet(probeOption)) {
        bool ok = false;
        const int seconds = parser.value(probeOption).toInt(&ok);
        if (!ok || seconds <= 0) {
            m_error = QStringLiteral("--probe needs a number of seconds greater than 0.");
            return false;
        }
        probeSeconds = seconds;
    }
    if (!parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    return true;
}

void CommandLineOptions::applyStorage() const {
    if (settingsDir) {
        SettingsStore::setStorageDirectory(*settingsDir);
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote (%1)").arg(SettingsStore::storageDirectory()));
    }
}

void CommandLineOptions::applyService() const {
    XMPPManager* manager = XMPPManager::sharedManager();
    XMPPManager::Service service = manager->service();
    if (serviceDomain)
        service.domain = *serviceDomain;
    if (serviceHost)
        service.host = *serviceHost;
    if (servicePort)
        service.port = *servicePort;
    if (caFile)
        service.caFile = *caFile;
    manager->setService(service);
}

bool CommandLineOptions::storeAccount(QString* error) const {
    if (username) {
        SettingsStore::standard()->setStringForKey(*username, SettingsKeys::username);
        SettingsStore::standard()->synchronize();
    }
    if (!passwordStdin)
        return true;
    std::string line;
    if (!std::getline(std::cin, line) && line.empty()) {
        *error = QStringLiteral("No password on standard input.");
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const auto written = CredentialStore::standard().writePassword(QString::fromStdString(line));
    std::fill(line.begin(), line.end(), '\0');
    if (!written.ok()) {
        *error = written.error;
        return false;
    }
    return true;
}

void CommandLineOptions::applyLocation() const {
    if (!nmeaFile)
        return;
    const QString track = *nmeaFile;
    LocationManager::setPositionSourceFactory(
        [track](QObject* parent) { return new NmeaReplaySource(track, 1.0, parent); });
}
