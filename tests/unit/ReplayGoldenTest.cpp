// Golden files for site reports: each folder under tests/fixtures/replay holds payload files, an
// "args" file (velmo-replay's arguments, one per line, file names relative to the folder) and
// "expected.json", the model velmo-replay prints. On a mismatch the actual dump is written next to
// the expected one as "actual.json" and the difference is shown.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "link/ReportReplay.h"
#include "link/XMPPManager.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

namespace {
const QString fixtures = QStringLiteral(VELMO_FIXTURES_DIR "/replay");
const QString replayTool = QStringLiteral(VELMO_BINARY_DIR "/tools/velmo-replay/velmo-replay");

// Each folder becomes one test parameter, so a new case needs a new folder and no code. Sorting by
// name keeps the order of the tests the same from run to run.
std::vector<QString> caseNames() {
    const QStringList names = QDir(fixtures).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return std::vector<QString>(names.cbegin(), names.cend());
}

// The arguments of a case, with file names made absolute.
QStringList caseArguments(const QString& name) {
    QFile file(fixtures + u'/' + name + QStringLiteral("/args"));
    // A missing args file gives an empty list, which the size check in ModelMatchesTheExpectedDump
    // turns into a failure naming the case.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Trimming drops a carriage return as well as spaces, and the empty piece after a final
        // newline is skipped below.
        QString argument = QString::fromUtf8(line.trimmed());
        if (argument.isEmpty())
            continue;
        const qsizetype equals = argument.indexOf(u'=');
        if (!argument.startsWith(QLatin1String("--")) && equals > 0)
            argument = argument.left(equals + 1) + fixtures + u'/' + name + u'/' + argument.mid(equals + 1);
        arguments.append(argument);
    }
    return arguments;
}

// A missing expected file reads as empty, so a new case fails on its first run and leaves its
// actual dump on disk to start from.
QByteArray expectedDump(const QString& name) {
    QFile file(fixtures + u'/' + name + QStringLiteral("/expected.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString showDifference(const QString& name, const QByteArray& actual) {
    const QString actualPath = fixtures + u'/' + name + QStringLiteral("/actual.json");
    QFile file(actualPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(actual);
    // Closing flushes the dump to disk; diff opens the file by its path and would otherwise see it
    // incomplete.
    file.close();
    QProcess diff;
    diff.start(QStringLiteral("diff"),
               {QStringLiteral("-u"), fixtures + u'/' + name + QStringLiteral("/expected.json"), actualPath});
    // If diff cannot run, its output is empty, but the message still says where the actual dump
    // is.
    diff.waitForFinished(10000);
    return QStringLiteral("actual dump written to %1\n%2")
        .arg(actualPath, QString::fromUtf8(diff.readAllStandardOutput()));
}

// The shared manager is dropped before and after each case, inside the environment's own set-up
// and tear-down, so one case's routes do not reach the next.
class ReplayGolden : public TestEnvironment, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        XMPPManager::resetSharedForTesting();
    }
    void TearDown() override {
        XMPPManager::resetSharedForTesting();
        TestEnvironment::TearDown();
    }
};
} // namespace

TEST_P(ReplayGolden, ModelMatchesTheExpectedDump) {
    const QString name = GetParam();
    const QStringList arguments = caseArguments(name);
    // The indexes 0 and 1 below depend on this check: "--roster" comes first, its comma-separated
    // accounts second, and the payloads follow from the third argument on.
    ASSERT_GE(arguments.size(), 2) << "args file of " << name.toStdString();
    ASSERT_EQ(arguments[0], "--roster");
    QList<ReportReplay::Payload> payloads;
    for (const QString& argument : arguments.mid(2)) {
        if (argument == QLatin1String("--show-mobile-clients")) {
            // The replay starts after this loop has ended, so the option works wherever it stands
            // among the payloads.
            SettingsStore::standard()->setBoolForKey(true, SettingsKeys::showMobileClients);
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        QString error;
        const auto payload = ReportReplay::readPayload(argument.left(equals), argument.mid(equals + 1), &error);
        ASSERT_TRUE(payload) << error.toStdString();
        payloads.append(*payload);
    }
    ReportReplay replay(arguments[1].split(u','), payloads);
    QString error;
    ASSERT_TRUE(replay.run(&error)) << error.toStdString();

    const QByteArray actual = QJsonDocument(ReportReplay::describeModel()).toJson(QJsonDocument::Indented);
    const QByteArray expected = expectedDump(name);
    // The comparison is byte for byte, so the indentation and the final newline of expected.json
    // count as much as its values.
    if (actual != expected)
        FAIL() << showDifference(name, actual).toStdString();
}

// GoogleTest accepts letters, digits and underscores in a parameter's name, so "small-home"
// becomes "small_home". The parameter is const and replace() changes a string in place, hence the
// copy.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReplayGolden, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return QString(info.param).replace(u'-', u'_').toStdString(); });

// These tests start the built program as a separate process, so they also cover its argument
// parsing, exit codes and error texts, which the in-process replay above does not reach.
class ReplayTool : public TestEnvironment {
protected:
    // Runs velmo-replay; returns the exit code.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr) {
        QProcess process;
        // The settings go to the test's own data directory, placed before the caller's arguments.
        process.start(replayTool, QStringList{QStringLiteral("--settings-dir"), dataDirectory()} + arguments);
        // A program that does not start or does not end within 60 s gives -1 and leaves out and
        // err untouched. A crash gives -2, so neither can be taken for one of the exit codes
        // checked below.
        if (!process.waitForFinished(60000))
            return -1;
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};

TEST_F(ReplayTool, PrintsTheSmallHome) {
    QByteArray out;
    ASSERT_EQ(run(caseArguments(QStringLiteral("small-home")), &out), 0);
    EXPECT_EQ(out, expectedDump(QStringLiteral("small-home")));
}

TEST_F(ReplayTool, PrintsPhonesCamerasAndTheRecorder) {
    QByteArray out;
    ASSERT_EQ(run(caseArguments(QStringLiteral("phones-cameras-recorder")), &out), 0);
    EXPECT_EQ(out, expectedDump(QStringLiteral("phones-cameras-recorder")));
}

// A site of another account reporting, and sending for, the first site's objects: the log names
// both sites once for each identifier it tried, however many reports named it.
TEST_F(ReplayTool, LogsEachIdentifierAnotherAccountClaimedOnce) {
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(run(caseArguments(QStringLiteral("two-sites")), &out, &err), 0);
    EXPECT_EQ(out, expectedDump(QStringLiteral("two-sites")));
    QStringList claimed;
    for (const QByteArray& line : err.split('\n')) {
        if (!line.contains("velmo.link"))
            continue;
        EXPECT_TRUE(line.contains("\"cabin@velmo.online/site\"")) << line.constData();
        EXPECT_TRUE(line.contains("\"home@velmo.online/site\"")) << line.constData();
        // Cutting the line at its quotation marks makes field 1 the first quoted text and field 3
        // the second. The second is the identifier, so this depends on the order in which the log
        // line quotes its values.
        claimed << QString::fromUtf8(line).section(u'"', 3, 3);
    }
    // Comparing the whole list checks the order of the first claims and that no identifier is
    // logged twice.
    EXPECT_EQ(claimed, (QStringList{QStringLiteral("lock-1"), QStringLiteral("cam-1"), QStringLiteral("snap-1"),
                                    QStringLiteral("trig-1"), QStringLiteral("thermo-1"), QStringLiteral("tivo-1")}))
        << err.constData();
}

TEST_F(ReplayTool, ShowingMobileClientsNeedsItsOwnSettings) {
    QProcess process;
    // Started directly, because run() always passes --settings-dir and the complaint would not
    // appear.
    process.start(replayTool, {QStringLiteral("--roster"), QStringLiteral("home@velmo.online"),
                               QStringLiteral("--show-mobile-clients")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("--show-mobile-clients needs --settings-dir"));
}

TEST_F(ReplayTool, ReportsBadInputClearly) {
    // A well-formed payload argument, so that further down the missing --roster is the one thing
    // left to complain about.
    const QString good = QStringLiteral("home@velmo.online/site=") + fixtures + QStringLiteral("/small-home/02-es.xml");
    QByteArray err;
    EXPECT_EQ(run({QStringLiteral("--roster"), QStringLiteral("home@velmo.online"),
                   QStringLiteral("home@velmo.online/site=/nonexistent/report.xml")},
                  nullptr, &err),
              1);
    EXPECT_TRUE(err.contains("cannot read /nonexistent/report.xml")) << err.constData();

    // The data directory stands in the place of a file, so it exists but cannot be read as one.
    EXPECT_EQ(run({QStringLiteral("--roster"), QStringLiteral("home@velmo.online"),
                   QStringLiteral("home@velmo.online/site=") + dataDirectory()},
                  nullptr, &err),
              1);
    EXPECT_TRUE(err.contains("cannot read")) << err.constData();

    const QString broken = dataDirectory() + QStringLiteral("/broken.xml");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The inner element is not closed, so the file can be read but does not parse.
    file.write("<es d=\"x\"><e></es>");
    file.close();
    EXPECT_EQ(run({QStringLiteral("--roster"), QStringLiteral("home@velmo.online"),
                   QStringLiteral("home@velmo.online/site=") + broken},
                  nullptr, &err),
              1);
    EXPECT_TRUE(err.contains("broken.xml is not a report")) << err.constData();

    // Wrong arguments end with 2, while the unreadable or malformed files above end with 1.
    EXPECT_EQ(run({good}, nullptr, &err), 2);
    EXPECT_TRUE(err.contains("--roster is required")) << err.constData();
    EXPECT_EQ(run({QStringLiteral("--roster"), QStringLiteral("a@b"), QStringLiteral("no-equals-sign")}, nullptr, &err),
              2);
    EXPECT_TRUE(err.contains("expected FULL-ADDRESS=FILE")) << err.constData();
}
