/*
 * A TestService is a plain value filled from a directory's service.env; starting, restarting and
 * stopping are left to the test-service script, which blocks the caller while it runs. When the
 * file cannot be opened or the start script exits with an error, the result is a default object,
 * whose port 0 makes isValid() false.
 */
#include "TestService.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

const TestService& TestService::shared() {
    // Read on first use and kept, so the environment variable must be set before the first call.
    static const TestService service = read(qEnvironmentVariable("VELMO_TEST_SERVICE_DIR"));
    return service;
}

TestService TestService::read(const QString& directory) {
    TestService service;
    QFile file(directory + QStringLiteral("/service.env"));
    if (!file.open(QIODevice::ReadOnly))
        return service;
    service.directory = directory;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Split at the first '=', so a value may hold more of them: ca=/a=b gives /a=b. Lines
        // without one are skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        // Any server but "ejabberd" counts as Prosody. A port that is not a number becomes 0,
        // which leaves the service invalid.
        if (key == "server")
            service.server = value == QLatin1String("ejabberd") ? Server::Ejabberd : Server::Prosody;
        else if (key == "port")
            service.port = quint16(value.toUInt());
        else if (key == "domain")
            service.domain = value;
        else if (key == "ca")
            service.caFile = value;
        else if (key == "other_ca")
            service.otherCaFile = value;
        else if (key == "log")
            service.logFile = value;
        else if (key == "extra_host")
            service.extraHost = value;
    }
    return service;
}

TestService TestService::start(const QString& directory, const QStringList& arguments) {
    const QString server = shared().isEjabberd() ? QStringLiteral("ejabberd") : QStringLiteral("prosody");
    QProcess script;
    script.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/test-service"),
                 QStringList{QStringLiteral("start"), directory, QStringLiteral("--server"), server} + arguments);
    // ejabberd takes some seconds to start on a busy machine.
    script.waitForFinished(120000);
    return script.exitCode() == 0 ? read(directory) : TestService();
}

bool TestService::restart(const QString& directory) {
    QProcess script;
    script.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/test-service"), {QStringLiteral("restart"), directory});
    script.waitForFinished(120000);
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

void TestService::stop(const QString& directory) {
    QProcess script;
    script.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/test-service"), {QStringLiteral("stop"), directory});
    // Needed even with no result to report: QProcess kills a script still running when it goes out
    // of scope.
    script.waitForFinished(60000);
}
