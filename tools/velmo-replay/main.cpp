// velmo-replay: feeds site report payloads, in order, through the connection manager's report
// processing exactly as the app would, and prints the resulting home model as JSON.
//
//   velmo-replay --roster BARE[,BARE...] [--settings-dir DIR [--show-mobile-clients]] FULL-ADDRESS=FILE ...
//
// Each FILE holds one payload (or a whole IQ stanza, whose last child is the payload) sent by
// FULL-ADDRESS. The phone's roster holds the BARE addresses; reports from anyone else are ignored,
// as in the app. Without --settings-dir the application's own settings are read.
// --show-mobile-clients keeps the account's other phones in the model, as the display setting of
// that name does; it is written to the settings, so it needs --settings-dir.
#include <cstdio>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStringList>

#include "link/ReportReplay.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
int usage(const QString& problem) {
    std::fprintf(stderr,
                 "velmo-replay: %s\nusage: velmo-replay --roster BARE[,BARE...] [--settings-dir DIR "
                 "[--show-mobile-clients]] FULL-ADDRESS=FILE ...\n",
                 qPrintable(problem));
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);

    QStringList roster;
    bool haveRoster = false;
    QString settingsDirectory;
    bool showMobileClients = false;
    QList<std::pair<QString, QString>> sources;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--roster") || argument == QLatin1String("--settings-dir")) {
            if (i + 1 >= arguments.size())
                return usage(argument + QStringLiteral(" needs a value"));
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("--roster")) {
                haveRoster = true;
                for (const QString& bare : value.split(u','))
                    if (!bare.trimmed().isEmpty())
                        roster.append(bare.trimmed());
            } else {
                settingsDirectory = value;
            }
        } else if (argument == QLatin1String("--show-mobile-clients")) {
            showMobileClients = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(argument));
        } else {
            const qsizetype equals = argument.indexOf(u'=');
            if (equals <= 0 || equals == argument.size() - 1)
                return usage(QStringLiteral("expected FULL-ADDRESS=FILE, got %1").arg(argument));
            sources.append({argument.left(equals), argument.mid(equals + 1)});
        }
    }
    if (!haveRoster)
        return usage(QStringLiteral("--roster is required"));

    if (showMobileClients && settingsDirectory.isEmpty())
        return usage(QStringLiteral("--show-mobile-clients needs --settings-dir"));

    if (!settingsDirectory.isEmpty())
        SettingsStore::setStorageDirectory(settingsDirectory);
    if (showMobileClients)
        SettingsStore::standard()->setBoolForKey(true, SettingsKeys::showMobileClients);

    // Every file is read before anything is replayed, so a bad path fails fast and cleanly.
    QList<ReportReplay::Payload> payloads;
    for (const auto& [from, file] : std::as_const(sources)) {
        QString error;
        const auto payload = ReportReplay::readPayload(from, file, &error);
        if (!payload) {
            std::fprintf(stderr, "velmo-replay: %s\n", qPrintable(error));
            return 1;
        }
        payloads.append(*payload);
    }

    ReportReplay replay(roster, payloads);
    QString error;
    if (!replay.run(&error)) {
        std::fprintf(stderr, "velmo-replay: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray json = QJsonDocument(ReportReplay::describeModel()).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
