/*
 * Checks the Lua scripts that ScriptCommand builds, first as text and then by running them. A
 * table compares each command with its full expected script, and further rows cover escaping and
 * number formats. For text that could break out of a string literal, runInLua executes the script
 * in a real interpreter and hands back the arguments it received, so escaping is judged by what
 * the Lua parser makes of it. One test also sends a script through XML and back before running it.
 */
#include <random>

#include <QStringList>

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "link/ScriptMessage.h"
#include "model/ScriptCommand.h"
#include "platform/XmlDocument.h"

namespace {
// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
struct CommandRow {
    const char* name;
    QString script;
    const char* expected;
};

const QString id = QStringLiteral("abc");

// Expected scripts are written out in full, so a change in method name, argument order or spacing
// shows up. Levels are fractions with six decimals: 128 / 255 is 0.50196078..., which gives
// 0.501961. Temperatures and picture sizes are whole numbers without quotes, and an empty text
// argument still appears as a pair of quotes, so that later arguments keep their positions.
std::vector<CommandRow> commandTable() {
    return {
        {"activateDevice", ScriptCommand::activateDevice(id), "velmo:activateDevice(\"abc\")"},
        {"deactivateDevice", ScriptCommand::deactivateDevice(id), "velmo:deactivateDevice(\"abc\")"},
        {"setLevelLamp128", ScriptCommand::setLevelForDevice(128 / 255.0, id),
         "velmo:setLevel_forDevice(0.501961, \"abc\")"},
        {"setLevelHalf", ScriptCommand::setLevelForDevice(0.5, id), "velmo:setLevel_forDevice(0.500000, \"abc\")"},
        {"lightsOnForHouse", ScriptCommand::lightsOnForHouse(id), "velmo:lightsOnForHouse(\"abc\")"},
        {"lightsOffForHouse", ScriptCommand::lightsOffForHouse(id), "velmo:lightsOffForHouse(\"abc\")"},
        {"allOffForHouse", ScriptCommand::allOffForHouse(id), "velmo:allOffForHouse(\"abc\")"},
        {"ringDevice", ScriptCommand::ringDevice(id), "velmo:ringDevice(\"abc\")"},
        {"setMode", ScriptCommand::setModeForThermostat(QStringLiteral("Cool"), id),
         "velmo:setMode_forThermostat(\"Cool\", \"abc\")"},
        {"setModeHostile",
         ScriptCommand::setModeForThermostat(QStringLiteral("He said \"hi\"\\\r\n") + QChar(0) + QStringLiteral("1"),
                                             id),
         "velmo:setMode_forThermostat(\"He said \\\"hi\\\"\\\\\\r\\n\\0001\", \"abc\")"},
        {"setCoolPoint", ScriptCommand::setCoolPointForThermostat(72, id),
         "velmo:setCoolPoint_forThermostat(72, \"abc\")"},
        {"setHeatPointNegative", ScriptCommand::setHeatPointForThermostat(-5, id),
         "velmo:setHeatPoint_forThermostat(-5, \"abc\")"},
        {"activateFan", ScriptCommand::activateFanForThermostat(id), "velmo:activateFanForThermostat(\"abc\")"},
        {"deactivateFan", ScriptCommand::deactivateFanForThermostat(id), "velmo:deactivateFanForThermostat(\"abc\")"},
        {"activateSnapshot", ScriptCommand::activateSnapshot(id), "velmo:activateSnapshot(\"abc\")"},
        {"fireTrigger", ScriptCommand::fireTrigger(id), "velmo:fireTrigger(\"abc\")"},
        {"sendEvents",
         ScriptCommand::sendEventsForDeviceToJidForDateString(id, QStringLiteral("a@b/c"),
                                                              QStringLiteral("2026-12-15")),
         "velmo:sendEventsForDevice_toJid_forDateString(\"abc\", \"a@b/c\", \"2026-12-15\")"},
        {"sendEnvironment", ScriptCommand::sendEnvironmentToJid(QStringLiteral("a@b/Bob's")),
         "velmo:sendEnvironmentToJid(\"a@b/Bob's\")"},
        {"updateMobileDevice",
         ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
             QStringLiteral("P"), QStringLiteral("N"), QString(), QStringLiteral("iOS"), QStringLiteral("M"),
             QStringLiteral("Velmo Remote 1.0")),
         "velmo:updateMobileDevice_name_address_platform_model_version(\"P\", \"N\", \"\", \"iOS\", \"M\", "
         "\"Velmo Remote 1.0\")"},
        {"updateCaller", ScriptCommand::updateMobileDeviceCaller(QStringLiteral("P"), QStringLiteral("Unavailable")),
         "velmo:updateMobileDevice_caller(\"P\", \"Unavailable\")"},
        {"updateStatus", ScriptCommand::updateMobileDeviceStatus(QStringLiteral("P"), QStringLiteral("Private")),
         "velmo:updateMobileDevice_status(\"P\", \"Private\")"},
        {"updateLatitudeLongitude",
         ScriptCommand::updateLatitudeLongitudeForDevice(37.331689, -122.030731, QStringLiteral("P")),
         "velmo:updateLatitude_longitude_forDevice(37.331689, -122.030731, \"P\")"},
        {"updateLocationError",
         ScriptCommand::updateLocationErrorForDevice(QStringLiteral("Permission Denied"), QStringLiteral("P")),
         "velmo:updateLocationError_forDevice(\"Permission Denied\", \"P\")"},
        {"beacon", ScriptCommand::beaconMobileDevice(id), "velmo:beaconMobileDevice(\"abc\")"},
        {"capture", ScriptCommand::captureImageWithCamera(id), "velmo:captureImageWithCamera(\"abc\")"},
        {"photoList", ScriptCommand::fetchPhotoListForCamera(id), "velmo:fetchPhotoListForCamera(\"abc\")"},
        {"photo", ScriptCommand::fetchPhotoForCameraWidthHeight(QStringLiteral("p1"), id, 320, 480),
         "velmo:fetchPhoto_forCamera_width_height(\"p1\", \"abc\", 320, 480)"},
        {"recordings", ScriptCommand::fetchRecordingsForTivo(id), "velmo:fetchRecordingsForTivo(\"abc\")"},
    };
}

class CommandTableTest : public ::testing::TestWithParam<CommandRow> {};
} // namespace

TEST_P(CommandTableTest, BuildsTheTemplateWithItsArguments) {
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(GetParam().script.toStdString(), std::string(GetParam().expected));
}

// Names each case after its row instead of its index, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTableTest, ::testing::ValuesIn(commandTable()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lua's numeric escape is decimal: tab is \009, 1B is \027 and 7F is \127. It takes up to three
// digits, so the padding matters when a digit follows. A zero character before "7" gives \0007,
// read as byte 0 and then "7", while \07 would be the single byte 7.
TEST(LuaEscapingTest, EscapesTheFourCharactersAndEveryOtherControlByteAsThreeDigits) {
    const struct {
        QString in;
        QString out;
    } rows[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {QStringLiteral("say \"x\""), QStringLiteral("say \\\"x\\\"")},
        {QStringLiteral("one\rtwo\nthree"), QStringLiteral("one\\rtwo\\nthree")},
        {QString(QChar(0)) + QStringLiteral("7"), QStringLiteral("\\0007")},
        {QStringLiteral("\t\x1b\x7f"), QStringLiteral("\\009\\027\\127")},
        {QStringLiteral("]]--[["), QStringLiteral("]]--[[")},
        {QStringLiteral("Caf\u00e9 \u2603"), QStringLiteral("Caf\u00e9 \u2603")},
        // Found by fuzzing: XML cannot carry these, so a raw one made the whole request unreadable.
        {QStringLiteral("a\uFFFEb\uFFFF"), QStringLiteral("a\\u{FFFE}b\\u{FFFF}")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ScriptCommand::luaEscaped(row.in).toStdString(), row.out.toStdString());
}

namespace {
// Runs `script` in a fresh Lua 5.4 state where velmo:setMode_forThermostat records its two
// arguments as raw bytes. Returns false when the script does not compile or run.
bool runInLua(const QByteArray& script, int* calls, QByteArray* first, QByteArray* second, std::string* error) {
    // No standard libraries are opened, so text such as os.exit(1) that escaped its quotes would
    // raise an error instead of ending the test program.
    lua_State* L = luaL_newstate();
    // The colon form adds a hidden self parameter, so a and b are exactly the two arguments the
    // script passes.
    const char* setup = "calls = 0\n"
                        "velmo = {}\n"
                        "function velmo:setMode_forThermostat(a, b) calls = calls + 1; first = a; second = b end\n";
    bool ok = luaL_dostring(L, setup) == LUA_OK;
    // The length is passed along, so a zero byte in the script would not cut it short.
    if (ok && luaL_loadbuffer(L, script.constData(), script.size(), "script") == LUA_OK)
        ok = lua_pcall(L, 0, 0, 0) == LUA_OK;
    else
        ok = false;
    // Lua leaves the error message on top of the stack. The calls and argument outputs keep their
    // old values in this case.
    if (!ok) {
        *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown";
    } else {
        lua_getglobal(L, "calls");
        *calls = int(lua_tointeger(L, -1));
        // Arguments may contain zero bytes, so their length comes from Lua and not from a search
        // for the terminator.
        std::size_t length = 0;
        lua_getglobal(L, "first");
        const char* a = lua_tolstring(L, -1, &length);
        *first = a ? QByteArray(a, qsizetype(length)) : QByteArray();
        lua_getglobal(L, "second");
        const char* b = lua_tolstring(L, -1, &length);
        *second = b ? QByteArray(b, qsizetype(length)) : QByteArray();
    }
    // Frees the strings behind a and b, so they have to be copied into the byte arrays before
    // this.
    lua_close(L);
    return ok;
}

// Joins 0 to 24 fragments, so empty text occurs too. The fragments are chosen to be awkward next
// to each other: a backslash before a quote, a zero character before a digit, or comment and
// long-bracket marks after a closing quote.
QString randomHostileText(std::mt19937& random) {
    static const QStringList pieces = {
        QStringLiteral("\""),     QStringLiteral("\\"),     QStringLiteral("]]"),         QStringLiteral("[["),
        QStringLiteral("--"),     QStringLiteral("\r"),     QStringLiteral("\n"),         QString(QChar(0)),
        QStringLiteral("0"),      QStringLiteral("7"),      QStringLiteral("\t"),         QStringLiteral("\x1b"),
        QStringLiteral("\x7f"),   QStringLiteral("'"),      QStringLiteral(")"),          QStringLiteral("os.exit(1)"),
        QStringLiteral("\u00e9"), QStringLiteral("\u2603"), QStringLiteral("\U0001F600"), QStringLiteral("\\0"),
        QStringLiteral("\\\""),   QStringLiteral(" "),      QStringLiteral("a"),          QStringLiteral("Z")};
    std::uniform_int_distribution<int> length(0, 24);
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString text;
    const int n = length(random);
    for (int i = 0; i < n; ++i)
        text += pieces.at(pick(random));
    return text;
}
} // namespace

TEST(LuaEscapingTest, RandomHostileArgumentsRoundTripThroughTheRealLuaParser) {
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261215);
    for (int round = 0; round < 2000; ++round) {
        const QString mode = randomHostileText(random);
        const QString thermostat = randomHostileText(random);
        const QString script = ScriptCommand::setModeForThermostat(mode, thermostat);
        ASSERT_FALSE(script.contains(QLatin1Char('\n')) || script.contains(QLatin1Char('\r')))
            << "the script stays on one line";
        int calls = 0;
        QByteArray first;
        QByteArray second;
        std::string error;
        ASSERT_TRUE(runInLua(script.toUtf8(), &calls, &first, &second, &error))
            << error << " in " << script.toStdString();
        // Text that broke out of its literal could add a call or suppress the intended one, even
        // in a script that runs without error.
        EXPECT_EQ(calls, 1) << script.toStdString();
        // Lua strings are plain bytes, so the comparison is with the UTF-8 form, zero bytes
        // included.
        EXPECT_EQ(first, mode.toUtf8()) << script.toStdString();
        EXPECT_EQ(second, thermostat.toUtf8()) << script.toStdString();
    }
}

// Found by fuzzing: U+FFFE and U+FFFF went into the request raw, and no XML reader (the
// service's, the site's) accepts them, so the whole request was lost.
TEST(LuaEscapingTest, CharactersXmlCannotCarryReachTheSiteInAReadableRequest) {
    // The last three bytes, EF BF BF, are U+FFFF in UTF-8.
    const QString mode = QString::fromUtf8("\x7f\x01\x1b[0m\xef\xbf\xbf"); // the fuzzer's input
    const QString thermostat = QStringLiteral("t\uFFFE");
    const QString script = ScriptCommand::setModeForThermostat(mode, thermostat);
    // Serialised and parsed again, as a receiver would do. A character that XML forbids would make
    // the parse fail and leave the document null.
    const XmlDocument received = XmlDocument::parse(ScriptMessage::iqForDeviceScript(nullptr, script).toByteArray());
    ASSERT_FALSE(received.isNull());
    // Shows that the XML layer returned the script unchanged, so running script below is the same
    // as running the received text.
    EXPECT_EQ(XmlDocument::textContent(XmlDocument::lastChildElement(received.root(), "query")), script);
    int calls = 0;
    QByteArray first;
    QByteArray second;
    std::string error;
    ASSERT_TRUE(runInLua(script.toUtf8(), &calls, &first, &second, &error)) << error;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first, QByteArray("\x7f\x01\x1b[0m\xef\xbf\xbf"));
    EXPECT_EQ(second, thermostat.toUtf8());
}

// Six decimals are kept even for 0, and further digits are rounded: -122.4194164 becomes
// -122.419416.
TEST(LuaEscapingTest, RealNumbersUseSixDecimalsAndWholeNumbersDecimal) {
    EXPECT_EQ(ScriptCommand::real(0.5), QStringLiteral("0.500000"));
    EXPECT_EQ(ScriptCommand::real(128 / 255.0), QStringLiteral("0.501961"));
    EXPECT_EQ(ScriptCommand::real(-122.4194164), QStringLiteral("-122.419416"));
    EXPECT_EQ(ScriptCommand::real(0), QStringLiteral("0.000000"));
    EXPECT_EQ(ScriptCommand::whole(-40), QStringLiteral("-40"));
    EXPECT_EQ(ScriptCommand::whole(127), QStringLiteral("127"));
}
