/*
 * Turns the process arguments into optional fields and then hands them to the settings store, the
 * keychain, the connection manager and the location reporter. parse() declares each option once,
 * uses one list for both the parser and the help text, and copies what was given into the public
 * fields. An empty optional means that the option was absent, and the apply methods then leave the
 * matching default alone. They read nothing but those fields, so parse() must have returned true
 * first. applyStorage() has to run before storeAccount(), because it selects the folder and the
 * keychain name that the account is written under.
 */
#include "app/CommandLineOptions.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <QCommandLineParser>

#include "BuildConfig.h"
#include "link/XMPPManager.h"
#include "model/LocationManager.h"
#include "platform/CredentialStore.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
// One entry per option: the help lists them by group, one line each, in this order.
struct OptionEntry {
    // parse() prints a heading whenever this differs from the entry before, so the entries of one
    // group must stand next to each other or their heading appears twice.
    const char* group;
    QCommandLineOption option;
};

// Builds one help line: the names and the value name, padded to 26 characters, then the
// description. For help, "-h, --help" has 10 characters and gets 16 spaces. A longer left part is
// not cut; it only pushes its description to the right.
QString optionLine(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString left = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        left += QLatin1Char(' ') + option.valueName();
    return QStringLiteral("  %1  %2\n").arg(left, -26).arg(option.description());
}

// Takes what follows the last slash, so "/usr/bin/velmo-remote" gives "velmo-remote". A null argv,
// a null first argument or a path ending in a slash falls back to the fixed name.
QString programName(char** argv) {
    const QString path = argv && argv[0] ? QString::fromLocal8Bit(argv[0]) : QString();
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? QStringLiteral("velmo-remote") : name;
}
} // namespace

QString CommandLineOptions::versionText() {
    return QStringLiteral("velmo-remote %1\n").arg(QString::fromUtf8(BuildConfig::bundleVersion));
}

bool CommandLineOptions::parse(int argc, char** argv) {
    // Converted by hand because no application object exists yet to supply the arguments. The
    // program name stays first, as the parser expects.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption domainOption(QStringLiteral("service-domain"),
                                          QStringLiteral("XMPP domain of the accounts."), QStringLiteral("DOMAIN"));
    const QCommandLineOption hostOption(QStringLiteral("service-host"),
                                        QStringLiteral("Host to connect to (default: the domain)."),
                                        QStringLiteral("HOST"));
    const QCommandLineOption portOption(QStringLiteral("service-port"),
                                        QStringLiteral("XMPP client port (default: 5222)."), QStringLiteral("PORT"));
    const QCommandLineOption caOption(QStringLiteral("ca-file"),
                                      QStringLiteral("CA bundle (PEM) that must sign the service certificate."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption newsOption(QStringLiteral("news-url"), QStringLiteral("News feed address."),
                                        QStringLiteral("URL"));
    const QCommandLineOption settingsDirOption(
        QStringLiteral("settings-dir"), QStringLiteral("Keep settings and data in DIR instead of the user's folder."),
        QStringLiteral("DIR"));
    const QCommandLineOption usernameOption(QStringLiteral("username"),
                                            QStringLiteral("Store NAME as the account's user name first."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the password from standard input and keep it in the keychain."));
    const QCommandLineOption probeOption(
        QStringLiteral("probe"),
        QStringLiteral("No window: sign in, print status lines, give the sites SECONDS to answer once "
                       "asked, then exit (0, 1 or 2)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption screenshotsOption(
        QStringLiteral("screenshots"),
        QStringLiteral("Save every screen as a PNG in DIR, then quit. With an account (--username), "
                       "signed in to its sites; without, with the demo home read offline."),
        QStringLiteral("DIR"));
    const QCommandLineOption tourSitesOption(
        QStringLiteral("tour-sites"),
        QStringLiteral("With --screenshots and an account: wait for these sites (comma-separated) "
                       "before the first picture."),
        QStringLiteral("NAMES"));
    const QCommandLineOption firstPaintOption(
        QStringLiteral("quit-after-first-paint"),
        QStringLiteral("Quit as soon as the window has been painted once (to time the launch)."));
    const QCommandLineOption nmeaOption(QStringLiteral("nmea-file"),
                                        QStringLiteral("Replay the NMEA track in FILE as this phone's position."),
                                        QStringLiteral("FILE"));
    const std::vector<OptionEntry> entries{
        {"", help},
        {"", version},
        {"Service:", domainOption},
        {"Service:", hostOption},
        {"Service:", portOption},
        {"Service:", caOption},
        {"Service:", newsOption},
        {"Account:", settingsDirOption},
        {"Account:", usernameOption},
        {"Account:", passwordOption},
        {"Demo and testing:", probeOption},
        {"Demo and testing:", screenshotsOption},
        {"Demo and testing:", tourSitesOption},
        {"Demo and testing:", nmeaOption},
        {"Demo and testing:", firstPaintOption},
    };

    QCommandLineParser parser;
    QString group;
    m_help =
        QStringLiteral("Usage: %1 [options]\nVelmo Remote: watch and control your home.\n\n").arg(programName(argv));
    // The same pass registers an option and writes its help line, so an option in the list cannot
    // be accepted but missing from the help. One left out of the list is unknown to the parser.
    for (const OptionEntry& entry : entries) {
        parser.addOption(entry.option);
        if (group != QLatin1String(entry.group)) {
            group = QLatin1String(entry.group);
            m_help += QLatin1Char('\n') + group + QLatin1Char('\n');
        }
        m_help += optionLine(entry.option);
    }
    // parse() reports a failure through its result, whereas process() would print the message and
    // end the program itself.
    if (!parser.parse(arguments)) {
        m_error = parser.errorText();
        // "--probe" alone: say what it wants rather than only that something is missing.
        if (m_error.contains(QLatin1String("'--probe'")))
            m_error = QStringLiteral("--probe needs a number of seconds greater than 0.");
        return false;
    }
    m_helpRequested = parser.isSet(help);
    m_versionRequested = parser.isSet(version);

    // Keeps "not given" apart from "given but empty": "--service-host=" yields an empty string, no
    // option yields nullopt. When an option is repeated, value() returns the last one.
    auto text = [&](const QCommandLineOption& option) -> std::optional<QString> {
        return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
    };
    settingsDir = text(settingsDirOption);
    serviceDomain = text(domainOption);
    serviceHost = text(hostOption);
    caFile = text(caOption);
    newsUrl = text(newsOption);
    screenshotsDir = text(screenshotsOption);
    // "Home, ,Cabin," splits into "Home", " " and "Cabin"; the trimmed check drops the blank,
    // which leaves two sites. Without the option the value is empty and the loop does not run.
    for (const QString& site : parser.value(tourSitesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!site.trimmed().isEmpty())
            tourSites << site.trimmed();
    }
    username = text(usernameOption);
    nmeaFile = text(nmeaOption);
    passwordStdin = parser.isSet(passwordOption);
    quitAfterFirstPaint = parser.isSet(firstPaintOption);
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        // "abc" and "-1" fail the conversion. 70000 converts but is out of range, and without this
        // check the cast to quint16 would turn it into 4464. The fields filled above stay set
        // after a failure, so a caller must not use them when parse() returns false.
        if (!ok || port == 0 || port > 65535) {
            m_error = QStringLiteral("--service-port needs a port number from 1 to 65535.");
            return false;
        }
        servicePort = quint16(port);
    }
    if (parser.isSet(probeOption)) {
        bool ok = false;
        const int seconds = parser.value(probeOption).toInt(&ok);
        // Whole seconds only: "1.5" fails the conversion, while 0 and negative numbers convert and
        // are refused by the second test.
        if (!ok || seconds <= 0) {
            m_error = QStringLiteral("--probe needs a number of seconds greater than 0.");
            return false;
        }
        probeSeconds = seconds;
    }
    // Every option takes its value by name, so a leftover word is an error. Checked last, so a bad
    // port or probe time is reported before it, and only the first such word is named.
    if (!parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    return true;
}

void CommandLineOptions::applyStorage() const {
    // The directory must be set first, since the keychain name is built from storageDirectory().
    // Each settings folder thus gets its own keychain entry, apart from that of the default
    // folder.
    if (settingsDir) {
        SettingsStore::setStorageDirectory(*settingsDir);
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote (%1)").arg(SettingsStore::storageDirectory()));
    }
    // Made now, so that a settings folder that cannot be written is reported at start.
    SettingsStore::standard();
}

// Reads the current service, replaces only the parts that were given and writes the whole back.
// With --service-port 5223 alone, the domain, host and CA file keep their values. main() calls
// this before anything calls go() on the manager.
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

// The user name is stored before the password is read, so it stays stored when the password step
// fails. The error text is written only when the result is false.
bool CommandLineOptions::storeAccount(QString* error) const {
    if (username) {
        SettingsStore::standard()->setStringForKey(*username, SettingsKeys::username);
        SettingsStore::standard()->synchronize();
    }
    if (!passwordStdin)
        return true;
    std::string line;
    // Input without a final line break still counts: "secret" followed by the end of input is
    // accepted. Only input that ends before any character is an error here; a blank first line
    // goes on to writePassword() as an empty string.
    if (!std::getline(std::cin, line) && line.empty()) {
        *error = QStringLiteral("No password on standard input.");
        return false;
    }
    // getline() removes the line feed but leaves the carriage return of a CRLF line, which would
    // otherwise become part of the password.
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
    // Copied into the factory, so that the factory does not depend on this object when a position
    // source is made later.
    const QString track = *nmeaFile;
    LocationManager::setPositionSourceFactory(
        [track](QObject* parent) { return new NmeaReplaySource(track, 1.0, parent); });
}
