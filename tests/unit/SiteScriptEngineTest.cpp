// The site's Lua engine: argument texts arrive exactly as phones escaped them, the sandbox holds,
// and bad scripts are logged and dropped without harming the site.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include <gtest/gtest.h>

#include "support/LogRecorder.h"

#include "SiteTestHome.h"

namespace {
// How phones put a text into a Lua string literal: backslash, double quote, carriage return and
// line feed escaped; everything else as it is.
QString luaLiteral(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            escaped += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QJsonObject only(const QStringList& lines) {
    EXPECT_EQ(lines.size(), 1) << qPrintable(lines.join(QLatin1Char('\n')));
    return QJsonDocument::fromJson(lines.value(0).toUtf8()).object();
}

class SiteEscapingTest : public SiteTestHome, public ::testing::WithParamInterface<const char*> {};

TEST_P(SiteEscapingTest, ModeTextArrivesExactlyInOneCall) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    const QString mode = QString::fromUtf8(GetParam());
    const QString script = QStringLiteral("velmo:setMode_forThermostat(%1, %2)")
                               .arg(luaLiteral(mode), luaLiteral(QStringLiteral("thermo")));
    QString error;
    ASSERT_TRUE(run(script, phoneA, &error)) << qPrintable(error);
    const QJsonObject recorded = only(recordedCalls());
    EXPECT_EQ(recorded.value(QStringLiteral("command")).toString(), QStringLiteral("setMode_forThermostat"));
    EXPECT_EQ(recorded.value(QStringLiteral("arguments")).toArray(),
              QJsonArray({mode, QStringLiteral("thermo")}));
    EXPECT_EQ(XmlDocument::attribute(home->device(QStringLiteral("thermo")), "md"), mode);
    // The event carries the same text to the phones.
    const QString report = takeReports().value(0).section(QLatin1Char('|'), 1);
    const XmlDocument event = XmlDocument::parse(report.toUtf8());
    ASSERT_FALSE(event.isNull()) << qPrintable(report);
    EXPECT_EQ(XmlDocument::attribute(event.root(), "v"), mode);
}

INSTANTIATE_TEST_SUITE_P(Texts, SiteEscapingTest,
                         ::testing::Values("Heat", "He said \"cool\"", "back\\slash\\",
                                           "two\nlines\r\nand a return", "\") os.exit() --",
                                           "\\\") velmo:activateDevice(\"app\") --", "]] [[ ]==]",
                                           "Küche 🏠 ♨", "tab\there", "", "\"", "\\", "end\\"),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

// Control characters XML cannot carry reach the script (and the record) unchanged; only the
// report leaves them out, so that it stays readable.
TEST_F(SiteTestHome, ControlCharactersReachTheScriptAndStayOutOfReports) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    const QString mode =
        QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x1B) + QStringLiteral("c");
    ASSERT_TRUE(run(QStringLiteral("velmo:setMode_forThermostat(%1, \"thermo\")").arg(luaLiteral(mode))));
    EXPECT_EQ(only(recordedCalls()).value(QStringLiteral("arguments")).toArray().at(0).toString(), mode);
    const XmlDocument event =
        XmlDocument::parse(takeReports().value(0).section(QLatin1Char('|'), 1).toUtf8());
    ASSERT_FALSE(event.isNull());
    EXPECT_EQ(XmlDocument::attribute(event.root(), "v"), QStringLiteral("abc"));
}

TEST_F(SiteTestHome, DotCallsWorkLikeMethodCalls) {
    ASSERT_TRUE(load(fixture));
    ASSERT_TRUE(run(QStringLiteral("velmo.activateDevice(\"app\")")));
    EXPECT_EQ(XmlDocument::attribute(home->device(QStringLiteral("app")), "lv"), QStringLiteral("255"));
}

struct SandboxCase {
    const char* script;
    const char* error; // part of the error text
};

void PrintTo(const SandboxCase& c, std::ostream* out) {
    *out << c.script;
}

class SiteSandboxTest : public SiteTestHome, public ::testing::WithParamInterface<SandboxCase> {};

TEST_P(SiteSandboxTest, RefusesWhatIsOutsideTheSandbox) {
    ASSERT_TRUE(load(fixture));
    QString error;
    EXPECT_FALSE(run(QString::fromUtf8(GetParam().script), phoneA, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << qPrintable(error);
    EXPECT_TRUE(recordedCalls().isEmpty());
    // The site goes on working.
    ASSERT_TRUE(run(QStringLiteral("velmo:activateDevice(\"app\")")));
    EXPECT_EQ(recordedCalls().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SiteSandboxTest,
    ::testing::Values(
        SandboxCase{"os.exit(1)", "global 'os'"}, SandboxCase{"os.execute('touch /tmp/x')", "global 'os'"},
        SandboxCase{"io.open('/etc/passwd')", "global 'io'"},
        SandboxCase{"load('return 1')()", "global 'load'"}, SandboxCase{"require('os')", "global 'require'"},
        SandboxCase{"dofile('/etc/passwd')", "global 'dofile'"},
        SandboxCase{"loadfile('/etc/passwd')", "global 'loadfile'"},
        SandboxCase{"string.dump(velmo.activateDevice)", "field 'dump'"},
        SandboxCase{"(''):dump()", "method 'dump'"}, SandboxCase{"debug.getinfo(1)", "global 'debug'"},
        SandboxCase{"package.loadlib('libc.so.6', 'system')", "global 'package'"},
        SandboxCase{"collectgarbage()", "global 'collectgarbage'"},
        SandboxCase{"\x1bLua", "attempt to load a binary chunk"},
        SandboxCase{"while true do end", "instruction limit"},
        SandboxCase{"local function f() return f() end f()", "instruction limit"},
        SandboxCase{"local s = string.rep('x', 1000000000)", "not enough memory"},
        SandboxCase{"local t = {} for i = 1, 1e8 do t[i] = i end", ""}),
    [](const auto& info) { return "Script" + std::to_string(info.index); });

struct BadScriptCase {
    const char* script;
    int callsBeforeTheError;
    const char* error;
};

void PrintTo(const BadScriptCase& c, std::ostream* out) {
    *out << c.script;
}

class SiteBadScriptTest : public SiteTestHome, public ::testing::WithParamInterface<BadScriptCase> {};

TEST_P(SiteBadScriptTest, IsLoggedAndDropped) {
    ASSERT_TRUE(load(fixture));
    std::optional<LogRecorder> log(std::in_place, "velmo.site");
    QString error;
    const bool ran = run(QString::fromUtf8(GetParam().script), phoneA, &error);
    const QStringList warnings = log->warnings();
    log.reset();

    EXPECT_FALSE(ran);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << qPrintable(error);
    EXPECT_EQ(recordedCalls().size(), GetParam().callsBeforeTheError);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(phoneA)) << qPrintable(warnings.first());
    EXPECT_TRUE(warnings.first().contains(error)) << qPrintable(warnings.first());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SiteBadScriptTest,
    ::testing::Values(BadScriptCase{"velmo:activateDevice(\"app\"", 0, "expected"},
                      BadScriptCase{"velmo:activateDevice(\"app\") velmo:selfDestruct()", 1, "selfDestruct"},
                      BadScriptCase{"velmo:activateDevice(1)", 0, "must be a text"},
                      BadScriptCase{"velmo:activateDevice()", 0, "takes 1 arguments, not 0"},
                      BadScriptCase{"velmo:activateDevice(\"app\", \"lamp\")", 0, "takes 1 arguments, not 2"},
                      BadScriptCase{"velmo:setCoolPoint_forThermostat(78.5, \"thermo\")", 0, "whole number"},
                      BadScriptCase{"velmo:setLevel_forDevice(\"half\", \"lamp\")", 0, "must be a number"},
                      BadScriptCase{"error({})", 0, "error object is a table"},
                      BadScriptCase{"velmo = nil velmo:activateDevice(\"app\")", 0, "global 'velmo'"}),
    [](const auto& info) { return "Script" + std::to_string(info.index); });
} // namespace
