// velmo-site: a simulated home-automation site. Signs in to the messaging service as a site
// account, holds a home read from a fixture file and runs the scripts phones send in a
// sandboxed Lua interpreter, answering with the site's reports.
#include <cstdio>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include "SiteCallRecorder.h"
#include "SiteCommands.h"
#include "SiteConnection.h"
#include "SiteEventGenerator.h"
#include "SiteHome.h"
#include "SiteLog.h"
#include "SiteScriptEngine.h"

namespace {
// Returns the exit status so that main can report and leave in one statement. Status 2 marks bad
// options or a failed start; a refused sign-in exits with 1 instead.
int fail(const QString& message) {
    std::fprintf(stderr, "velmo-site: %s\n", qPrintable(message));
    return 2;
}

// The file wins when both options are given, and stdin is then left unread. Only the first line
// counts, with its line ending and surrounding blanks removed. An unreadable file, an empty first
// line and a missing option all give an empty string, which main rejects with one message.
QString readPassword(const QCommandLineParser& parser, const QCommandLineOption& fromStdin,
                     const QCommandLineOption& fromFile) {
    if (parser.isSet(fromFile)) {
        QFile file(parser.value(fromFile));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readLine()).trimmed();
    }
    if (parser.isSet(fromStdin)) {
        QTextStream in(stdin);
        return in.readLine().trimmed();
    }
    return {};
}
} // namespace

// Runs in stages: options, the home, the optional print and exit, account settings, then the
// connected objects and the event loop. Each stage returns through fail on bad input, so the
// connection is started only once everything before it has been accepted.
int main(int argc, char* argv[]) {
    // The site has no window; it draws capture overlays off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable must be set
    // by now. A non-empty value from the environment is kept.
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velmo-site"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated Velmo home-automation site."));
    parser.addHelpOption();
    const QCommandLineOption fixture(QStringLiteral("fixture"), QStringLiteral("The home, as a fixture file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption jid(QStringLiteral("jid"), QStringLiteral("The site account with a resource."),
                                 QStringLiteral("JID"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"),
                                           QStringLiteral("Read the password from the first line of stdin."));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("Read the password from the first line of FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Service host (the JID's domain if unset)."),
                                  QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Service port."), QStringLiteral("PORT"),
                                  QStringLiteral("5222"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"),
                                    QStringLiteral("CA certificates the service certificate must chain to."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Append every command run, as a JSON line, to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption eventsEvery(QStringLiteral("events-every"),
                                         QStringLiteral("Let sensors, meters and the phone line report changes."),
                                         QStringLiteral("SECONDS"));
    const QCommandLineOption eventRounds(
        QStringLiteral("event-rounds"),
        QStringLiteral("With --events-every: stop after N rounds of changes (the soak run counts them)."),
        QStringLiteral("N"));
    const QCommandLineOption eventSpeedup(
        QStringLiteral("event-speedup"),
        QStringLiteral(
            "With --events-every: N rounds in the time of one, dated as if they came every SECONDS, the last "
            "about now with --event-rounds (a long stretch sent in a short time)."),
        QStringLiteral("N"));
    const QCommandLineOption printEnvironment(QStringLiteral("print-environment"),
                                              QStringLiteral("Print the site-information report and exit."));
    parser.addOptions({fixture, jid, passwordStdin, passwordFile, host, port, caFile, record, eventsEvery, eventRounds,
                       eventSpeedup, printEnvironment});
    // Handles --help and unknown options by itself, ending the process, so the code below sees
    // only options declared above.
    parser.process(application);

    if (!parser.isSet(fixture))
        return fail(QStringLiteral("--fixture FILE is required"));
    // Declared ahead of the commands and the generator, which are both built on it, so it is
    // destroyed after them.
    SiteHome home;
    QString error;
    if (!home.loadFile(parser.value(fixture), &error))
        return fail(error);
    // Placed before the account checks because printing needs only --fixture: no JID, password or
    // network. The report goes to stdout and errors to stderr, so the output can be piped.
    if (parser.isSet(printEnvironment)) {
        const QByteArray report = home.environment().toByteArray();
        std::fwrite(report.constData(), 1, std::size_t(report.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    }

    if (!parser.isSet(jid))
        return fail(QStringLiteral("--jid JID is required"));
    SiteConnection::Settings settings;
    settings.jid = parser.value(jid);
    settings.host = parser.value(host);
    settings.caFile = parser.value(caFile);
    bool portOk = false;
    settings.port = quint16(parser.value(port).toUInt(&portOk));
    if (!portOk || settings.port == 0)
        return fail(QStringLiteral("--port needs a port number"));
    // Read after the JID and port checks, so a mistake there is reported without first waiting for
    // a line on stdin.
    settings.password = readPassword(parser, passwordStdin, passwordFile);
    if (settings.password.isEmpty())
        return fail(QStringLiteral("a password is needed: --password-stdin or --password-file FILE"));

    SiteCallRecorder recorder;
    // The file is opened only when --record is given. The engine gets a pointer to the recorder
    // either way, so it hands over each command it runs even without that option.
    if (parser.isSet(record) && !recorder.open(parser.value(record), &error))
        return fail(error);

    // The order of these locals matters, as they are destroyed in reverse. The commands send
    // through a reference to the connection, and the engine's destructor still calls into the
    // commands to remove its callbacks, so the connection must come first and the engine after the
    // commands.
    SiteConnection connection;
    SiteCommands commands(
        home, [&connection](const QString& to, XmlDocument payload) { connection.send(to, std::move(payload)); });
    SiteScriptEngine engine(commands, &recorder);
    // The result of run is ignored on purpose: a failing script is logged by the engine and must
    // not stop the site for other phones.
    QObject::connect(&connection, &SiteConnection::scriptReceived,
                     [&engine](const QString& from, const QString& script) { engine.run(script, from); });
    // A refused sign-in is only known once the event loop runs, so it cannot return through fail;
    // exit(1) makes exec below return 1.
    QObject::connect(&connection, &SiteConnection::signInFailed, &application, [](const QString& reason) {
        std::fprintf(stderr, "velmo-site: could not sign in: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    // Drops a phone's subscription when its resource goes away, so that events are not kept going
    // to an address nobody listens on.
    QObject::connect(&connection, &SiteConnection::resourceUnavailable,
                     [&commands](const QString& jid) { commands.forgetSubscriber(jid); });

    SiteEventGenerator generator(home, commands);
    // Without --events-every the generator is never started, and --event-rounds and
    // --event-speedup are neither checked nor used.
    if (parser.isSet(eventsEvery)) {
        bool ok = false;
        const int seconds = parser.value(eventsEvery).toInt(&ok);
        if (!ok || seconds < 1)
            return fail(QStringLiteral("--events-every needs a number of seconds"));
        // An absent option parses as 0 with ok false, which is why the check asks isSet first; a
        // given count must be at least 1.
        const int rounds = parser.value(eventRounds).toInt(&ok);
        if (parser.isSet(eventRounds) && (!ok || rounds < 1))
            return fail(QStringLiteral("--event-rounds needs a number of rounds"));
        // Here an absent option skips parsing and means 1, the normal pace. For example,
        // --events-every 60 with --event-speedup 10 ends in start(60, 0, 10), the 0 standing for
        // no --event-rounds.
        const int speedup = parser.isSet(eventSpeedup) ? parser.value(eventSpeedup).toInt(&ok) : 1;
        if (parser.isSet(eventSpeedup) && (!ok || speedup < 1))
            return fail(QStringLiteral("--event-speedup needs a whole number of at least 1"));
        generator.start(seconds, parser.isSet(eventRounds) ? rounds : 0, speedup);
    }

    // Started last, once the handlers are connected, so that no script or sign-in failure is
    // signalled before something listens. An immediate failure returns 2 here.
    if (!connection.start(settings, &error))
        return fail(error);
    qCInfo(lcSite).noquote() << "site" << home.name() << "with" << home.devices().size() << "devices";
    return application.exec();
}
