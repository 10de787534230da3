// The site's Lua engine: argument texts arrive exactly as phones escaped them, the sandbox holds,
// and bad scripts are logged and dropped without harming the site.
#include <cstring>
#include <limits>
#include <optional>

#include <locale.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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
    EXPECT_EQ(recorded.value(QStringLiteral("arguments")).toArray(), QJsonArray({mode, QStringLiteral("thermo")}));
    EXPECT_EQ(XmlDocument::attribute(home->device(QStringLiteral("thermo")), "md"), mode);
    // The event carries the same text to the phones.
    const QString report = takeReports().value(0).section(QLatin1Char('|'), 1);
    const XmlDocument event = XmlDocument::parse(report.toUtf8());
    ASSERT_FALSE(event.isNull()) << qPrintable(report);
    EXPECT_EQ(XmlDocument::attribute(event.root(), "v"), mode);
}

INSTANTIATE_TEST_SUITE_P(Texts, SiteEscapingTest,
                         ::testing::Values("Heat", "He said \"cool\"", "back\\slash\\", "two\nlines\r\nand a return",
                                           "\") os.exit() --", "\\\") velmo:activateDevice(\"app\") --", "]] [[ ]==]",
                                           "Küche 🏠 ♨", "tab\there", "", "\"", "\\", "end\\"),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

// Control characters XML cannot carry reach the script (and the record) unchanged; only the
// report leaves them out, so that it stays readable.
TEST_F(SiteTestHome, ControlCharactersReachTheScriptAndStayOutOfReports) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    const QString mode = QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x1B) + QStringLiteral("c");
    ASSERT_TRUE(run(QStringLiteral("velmo:setMode_forThermostat(%1, \"thermo\")").arg(luaLiteral(mode))));
    EXPECT_EQ(only(recordedCalls()).value(QStringLiteral("arguments")).toArray().at(0).toString(), mode);
    const XmlDocument event = XmlDocument::parse(takeReports().value(0).section(QLatin1Char('|'), 1).toUtf8());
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
        SandboxCase{"io.open('/etc/passwd')", "global 'io'"}, SandboxCase{"load('return 1')()", "global 'load'"},
        SandboxCase{"require('os')", "global 'require'"}, SandboxCase{"dofile('/etc/passwd')", "global 'dofile'"},
        SandboxCase{"loadfile('/etc/passwd')", "global 'loadfile'"},
        SandboxCase{"string.dump(velmo.activateDevice)", "global 'string'"},
        SandboxCase{"(''):dump()", "attempt to index a string value"},
        SandboxCase{"debug.getinfo(1)", "global 'debug'"},
        SandboxCase{"package.loadlib('libc.so.6', 'system')", "global 'package'"},
        SandboxCase{"collectgarbage()", "global 'collectgarbage'"},
        SandboxCase{"\x1bLua", "attempt to load a binary chunk"}, SandboxCase{"while true do end", "instruction limit"},
        SandboxCase{"local function f() return f() end f()", "instruction limit"},
        // Many texts, each within the allocation limit, fill the heap; one text doubled forever
        // meets the allocation limit first.
        SandboxCase{"local s = 'xxxxxxxxxxxxxxxx' for i = 1, 15 do s = s .. s end "
                    "local t, i = {}, 0 while true do i = i + 1 t[i] = s .. i end",
                    "not enough memory"},
        SandboxCase{"local s = 'xxxxxxxxxxxxxxxx' while true do s = s .. s end", "allocation limit"},
        SandboxCase{"local s = ('x'):rep(1000000000)", "attempt to index a string value"},
        SandboxCase{"setmetatable({}, {__gc = function() end})", "global 'setmetatable'"},
        SandboxCase{"pcall(function() while true do end end)", "global 'pcall'"},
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
                      BadScriptCase{"error({})", 0, "global 'error'"},
                      BadScriptCase{"velmo = nil velmo:activateDevice(\"app\")", 0, "global 'velmo'"}),
    [](const auto& info) { return "Script" + std::to_string(info.index); });
// A phone's script is one call of a command: nothing of Lua's libraries is there to call.
TEST_F(SiteTestHome, ScriptsSeeNothingButTheCommands) {
    ASSERT_TRUE(load(fixture));
    const char* absent[] = {"string",   "load",     "loadstring",     "dofile",       "loadfile", "require",
                            "os",       "io",       "debug",          "package",      "pcall",    "xpcall",
                            "error",    "assert",   "setmetatable",   "getmetatable", "rawget",   "rawset",
                            "rawequal", "rawlen",   "collectgarbage", "print",        "_G",       "table",
                            "math",     "utf8",     "coroutine",      "next",         "pairs",    "ipairs",
                            "select",   "tostring", "tonumber",       "type"};
    for (const char* name : absent) {
        QString error;
        EXPECT_TRUE(
            run(QStringLiteral("if %1 ~= nil then velmo:activateDevice(\"app\") end").arg(QString::fromLatin1(name)),
                phoneA, &error))
            << name << ": " << qPrintable(error);
        EXPECT_TRUE(recordedCalls().isEmpty()) << name << " is there";
        QFile::resize(recordPath, 0);
    }
    // The commands are, with the literals and operators a call needs.
    ASSERT_TRUE(run(QStringLiteral("velmo:setLevel_forDevice(-(-0.5), \"lamp\") "
                                   "velmo.setCoolPoint_forThermostat(velmo, -4, \"thermo\")")));
    EXPECT_EQ(recordedCalls().size(), 2);
}

// Scripts that kept the site busy inside a library call, or inside the site's commands, stop
// within the time limit.
struct LongScriptCase {
    const char* script;
    const char* error;
};

void PrintTo(const LongScriptCase& c, std::ostream* out) {
    *out << c.script;
}

class SiteLongScriptTest : public SiteTestHome, public ::testing::WithParamInterface<LongScriptCase> {};

TEST_P(SiteLongScriptTest, StopsWithinTheTimeLimit) {
    ASSERT_TRUE(load(fixture));
    // Not the instruction count: only the clock can stop these.
    engine->setInstructionLimit(std::numeric_limits<long long>::max());
    engine->setTimeLimit(300);
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(run(QString::fromUtf8(GetParam().script), phoneA, &error));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << qPrintable(error);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SiteLongScriptTest,
    ::testing::Values(
        // Patterns that backtrack for minutes.
        LongScriptCase{"local s=('a'):rep(99) s:find(('a*'):rep(99)..'b')", "attempt to index a string value"},
        LongScriptCase{"string.find(string.rep('a',99),string.rep('a*',99)..'b')", "global 'string'"},
        LongScriptCase{"while true do end", "time limit of 300 ms"},
        LongScriptCase{"local function f() return f() end f()", "time limit of 300 ms"},
        // Each capture draws and encodes a photo in the site's own code.
        LongScriptCase{"while true do velmo:captureImageWithCamera(\"cam\") end", "time limit of 300 ms"}),
    [](const auto& info) { return "Script" + std::to_string(info.index); });

TEST_F(SiteTestHome, TimeSpentInACommandCounts) {
    ASSERT_TRUE(load(fixture));
    engine->setTimeLimit(1);
    QString error;
    EXPECT_FALSE(run(QStringLiteral("velmo:captureImageWithCamera(\"cam\") velmo:captureImageWithCamera(\"cam\")"),
                     phoneA, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("time limit of 1 ms"))) << qPrintable(error);
    EXPECT_EQ(recordedCalls().size(), 1);
}

// A time limit no script of these tests meets, even under the sanitizers on a loaded machine.
constexpr int unhurried = 120'000;

// What a script hands to the site, and what it makes the site send, is held outside Lua: it counts.
struct MemoryCase {
    const char* name;
    const char* script;
    std::size_t memoryLimit;
    const char* error;
    int largestCallCount; // calls recorded at most before the script stops
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

class SiteScriptMemoryTest : public SiteTestHome, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(SiteScriptMemoryTest, CountsAgainstTheLimit) {
    const MemoryCase& c = GetParam();
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    engine->setMemoryLimit(c.memoryLimit);
    // Only the memory limit is under test: a slow build must not meet the time limit first.
    engine->setTimeLimit(unhurried);
    QString error;
    EXPECT_FALSE(run(QString::fromUtf8(c.script), phoneA, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << qPrintable(error);
    EXPECT_LE(recordedCalls().size(), c.largestCallCount);
    // Nothing the site keeps came near the size of the texts.
    EXPECT_LE(XmlDocument::attributeText(home->device(QStringLiteral("thermo")), "md").toUtf8().size(),
              qsizetype(SiteScriptEngine::maximumArgumentLength));
    for (const QString& report : takeReports())
        EXPECT_LT(report.size(), 4096);
    // The site goes on working with a fresh budget.
    engine->setMemoryLimit(SiteScriptEngine::defaultMemoryLimit);
    EXPECT_TRUE(run(QStringLiteral("velmo:activateDevice(\"app\")")));
}

INSTANTIATE_TEST_SUITE_P(Scripts, SiteScriptMemoryTest,
                         ::testing::Values(
                             // 512 KiB made by concatenation, handed to a command that would keep it and send it to
                             // every phone.
                             MemoryCase{"HalfMebibyteArgument",
                                        "local s = 'xxxxxxxxxxxxxxxx' for i = 1, 15 do s = s .. s end "
                                        "velmo:setMode_forThermostat(s, 'thermo')",
                                        SiteScriptEngine::defaultMemoryLimit, "longer than 1024 bytes", 0},
                             // One text or table beyond 1 MiB, well within the memory limit: one comparison or
                             // concatenation of it would work through it all between two looks at the clock.
                             MemoryCase{"OneTextOverTheAllocationLimit",
                                        "local s = 'xxxxxxxxxxxxxxxx' for i = 1, 17 do s = s .. s end "
                                        "velmo:activateDevice('app')",
                                        SiteScriptEngine::defaultMemoryLimit, "allocation limit of 1048576 bytes", 0},
                             MemoryCase{"OneTableOverTheAllocationLimit",
                                        "local t = {} for i = 1, 100000 do t[i] = i end velmo:activateDevice('app')",
                                        SiteScriptEngine::defaultMemoryLimit, "allocation limit of 1048576 bytes", 0},
                             MemoryCase{"ArgumentJustOverTheLength",
                                        "local s = 'x' for i = 1, 10 do s = s .. s end "
                                        "velmo:updateMobileDevice_caller('PHONE-A', s .. 'x')",
                                        SiteScriptEngine::defaultMemoryLimit, "longer than 1024 bytes", 0},
                             // Texts each within the length, passed again and again.
                             MemoryCase{"ManyLongArguments",
                                        "local s = 'x' for i = 1, 10 do s = s .. s end "
                                        "for i = 1, 100000 do velmo:updateMobileDevice_status('PHONE-A', s) end",
                                        SiteScriptEngine::defaultMemoryLimit, "memory limit of 16777216 bytes", 8200},
                             // Reports: each environment is a report the connection holds until it has left.
                             MemoryCase{"ManyReports",
                                        "for i = 1, 400 do velmo:sendEnvironmentToJid('anna@velmo.test/phone') end",
                                        64 * 1024, "memory limit of 65536 bytes", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// A locale whose collation puts "a" before "B" (the C locale puts every capital first), made with
// localedef when the system has none; empty when neither works.
QByteArray collatingLocale(const QTemporaryDir& folder) {
    const QByteArray name = "en_US.UTF-8";
    if (const locale_t present = newlocale(LC_COLLATE_MASK, name.constData(), locale_t(nullptr))) {
        freelocale(present);
        return name;
    }
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), folder.filePath(QString::fromLatin1(name))});
    if (!localedef.waitForFinished(60'000) || localedef.exitCode() != 0)
        return {};
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    return name;
}

// Lua compares strings with strcoll: under a language's collation that is slow on long texts and
// orders them otherwise than byte by byte. Scripts compare in C whatever the process's locale.
TEST_F(SiteTestHome, ScriptsCompareTextsByteByByteWhateverTheLocale) {
    ASSERT_TRUE(load(fixture));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray name = collatingLocale(folder);
    if (name.isEmpty())
        GTEST_SKIP() << "no locale with a collation of its own (localedef and the locales package)";
    const QByteArray previous = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, name.constData()), nullptr);
    EXPECT_LT(strcoll("a", "B"), 0);
    const bool ran = run(QStringLiteral("if \"a\" < \"B\" then velmo:activateDevice(\"app\") end "
                                        "if \"B\" < \"a\" and \"Z\" < \"a\" then velmo:activateDevice(\"lamp\") end"));
    const QStringList calls = recordedCalls();
    setlocale(LC_ALL, previous.constData());
    ASSERT_TRUE(ran);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(only(calls).value(QStringLiteral("arguments")).toArray(), QJsonArray({QStringLiteral("lamp")}));
}

// A phone may send the same failing call many times a second: the site's log names each failure
// of a sender and kind once a minute, with identifiers cut.
TEST_F(SiteTestHome, RepeatedFailuresAreLoggedOnceWithIdentifiersCut) {
    ASSERT_TRUE(load(fixture));
    std::optional<LogRecorder> log(std::in_place, "velmo.site");
    const QString longIdentifier(1000, QLatin1Char('x'));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(run(QStringLiteral("velmo:activateDevice(\"%1\")").arg(longIdentifier)));
        EXPECT_FALSE(run(QStringLiteral("velmo:noSuchCommand()")));
    }
    EXPECT_FALSE(run(QStringLiteral("velmo:noSuchCommand()"), phoneB)); // another sender
    const QStringList warnings = log->warnings();
    log.reset();
    ASSERT_EQ(warnings.size(), 3) << qPrintable(warnings.join(QLatin1Char('\n')));
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("activateDevice for unknown device")));
    EXPECT_TRUE(warnings.at(0).contains(QString(64, QLatin1Char('x')) + QChar(0x2026)));
    EXPECT_FALSE(warnings.at(0).contains(QString(65, QLatin1Char('x'))));
    EXPECT_TRUE(warnings.at(1).contains(QStringLiteral("script from %1 dropped").arg(phoneA)));
    EXPECT_TRUE(warnings.at(2).contains(QStringLiteral("script from %1 dropped").arg(phoneB)));
}

// One script makes at most so many reports, with the trigger actions it fires.
TEST_F(SiteTestHome, ReportsOfOneScriptAreCapped) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    engine->setTimeLimit(unhurried); // only the report limit is under test
    const int limit = SiteScriptEngine::defaultReportLimit;
    for (const char* script : {"for i = 1, 1000 do velmo:activateDevice(\"app\") end",
                               "for i = 1, 1000 do velmo:fireTrigger(\"trig\") end"}) {
        QString error;
        EXPECT_FALSE(run(QString::fromLatin1(script), phoneA, &error)) << script;
        EXPECT_TRUE(error.contains(QStringLiteral("report limit of %1").arg(limit))) << qPrintable(error);
        EXPECT_EQ(takeReports().size(), limit) << script;
    }
    // The next script has its own.
    engine->setReportLimit(3);
    QString error;
    EXPECT_FALSE(run(QStringLiteral("velmo:activateDevice(\"app\") velmo:activateDevice(\"app\")"), phoneA, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("report limit of 3"))) << qPrintable(error);
    EXPECT_EQ(takeReports().size(), 3);
}
} // namespace
