// Each of the 26 commands, run as a phone sends it through the site's Lua engine: the call the
// site records and the reports it sends, to whom.
#include <functional>
#include <optional>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "SiteTestHome.h"
#include "platform/XmlDocument.h"
#include "support/LogRecorder.h"

namespace {
// The time stamp expected in event reports, put in for {T} by to(). It has to equal the moment at
// which the test home's clock stands, since reports are compared as text.
const QString T = QStringLiteral("2026-12-15 10:00.00PST");

// Builds the recorded form of a call as compact JSON. The comparison is by text, so the order of
// the keys and the absence of spaces matter. The arguments come as finished JSON, for example
// ["app"], and go in unquoted.
QString call(const char* command, const char* arguments, const QString& from = SiteTestHome::phoneA) {
    return QStringLiteral("{\"arguments\":%1,\"command\":\"%2\",\"from\":\"%3\"}")
        .arg(QString::fromUtf8(arguments), QString::fromLatin1(command), from);
}

// A report is written as the receiving address, a bar and the XML. The XML is copied first because
// replace() changes the string it is called on.
QString to(const QString& jid, const QString& xml) {
    return jid + QLatin1Char('|') + QString(xml).replace(QStringLiteral("{T}"), T);
}

// The same report to both subscribed phones. Phone A comes first because reports are compared in
// the order they were sent, which follows the order of subscribing.
QStringList both(const QString& xml) {
    return {to(SiteTestHome::phoneA, xml), to(SiteTestHome::phoneB, xml)};
}

// Leaves {T} in the text for to() to fill in. The attributes are spliced in as they are, so they
// have to be valid XML in the order the site writes them.
QString event(const char* device, const char* attributes) {
    return QStringLiteral("<event s=\"%1\" %2 dt=\"{T}\"/>")
        .arg(QString::fromLatin1(device), QString::fromUtf8(attributes));
}

// One row of the command table: a script, the phone that sends it, and what the site must record,
// send and hold afterwards.
struct CommandCase {
    const char* name;
    QString script;
    // In the order they are made, including calls that the site makes itself: firing "trig" is
    // followed by the ringDevice call that the trigger causes.
    QStringList calls;
    QStringList reports; // an entry ending in "..." matches any report starting with the rest
    // Looks at state that the reports do not show. It runs after the reports were compared and may
    // be null.
    std::function<void(SiteHome&, SiteCommands&)> check;
    // Stands last so that rows sent by phone A can leave it out. The environment row sets it,
    // because an environment goes only to the phone that asks.
    QString from = SiteTestHome::phoneA;
};

// GoogleTest finds this by argument-dependent lookup and names the row in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// A missing attribute reads as "(none)", so that a failed comparison tells it apart from one that
// is there but empty.
QString attribute(SiteHome& home, const char* device, const char* name) {
    return XmlDocument::attribute(home.device(QString::fromLatin1(device)), name).value_or(QStringLiteral("(none)"));
}

// One row for each command. Levels go in as a fraction and come out of 255: 0.501961 x 255 is
// about 128.00006, hence the 128 expected for setLevel_forDevice. Rows with an empty report list
// state that the command sends nothing, as with the thermostat's fan, whose state can then be seen
// only through the check.
const std::vector<CommandCase> commandCases = {
    {"activateDevice",
     QStringLiteral("velmo:activateDevice(\"app\")"),
     {call("activateDevice", R"(["app"])")},
     both(event("app", R"(t="device" v="255")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "app", "lv"), "255"); }},
    {"deactivateDevice",
     QStringLiteral("velmo:deactivateDevice(\"lamp-b\")"),
     {call("deactivateDevice", R"(["lamp-b"])")},
     both(event("lamp-b", R"(t="device" v="0")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "lamp-b", "lv"), "0"); }},
    {"setLevel_forDevice",
     QStringLiteral("velmo:setLevel_forDevice(0.501961, \"lamp\")"),
     {call("setLevel_forDevice", R"([0.501961,"lamp"])")},
     both(event("lamp", R"(t="device" v="128")")),
     nullptr},
    {"lightsOnForHouse",
     QStringLiteral("velmo:lightsOnForHouse(\"house\")"),
     {call("lightsOnForHouse", R"(["house"])")},
     both(event("lamp", R"(t="device" v="255")")) + both(event("lamp-a12", R"(t="device" v="255")")),
     [](SiteHome& home, SiteCommands&) {
         EXPECT_EQ(attribute(home, "app", "lv"), "0"); // not a light
         // lamp-b stands at 255 without a report of its own. The allOffForHouse row finds it at
         // 255 as well, so commands for "house" leave it alone.
         EXPECT_EQ(attribute(home, "lamp-b", "lv"), "255");
     }},
    {"lightsOffForHouse",
     QStringLiteral("velmo:lightsOffForHouse(\"house\")"),
     {call("lightsOffForHouse", R"(["house"])")},
     both(event("lamp", R"(t="device" v="0")")) + both(event("lamp-a12", R"(t="device" v="0")")),
     nullptr},
    {"allOffForHouse",
     QStringLiteral("velmo:allOffForHouse(\"house\")"),
     {call("allOffForHouse", R"(["house"])")},
     both(event("app", R"(t="device" v="0")")) + both(event("lamp", R"(t="device" v="0")")) +
         both(event("lamp-a12", R"(t="device" v="0")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "lamp-b", "lv"), "255"); }},
    {"ringDevice",
     QStringLiteral("velmo:ringDevice(\"chime\")"),
     {call("ringDevice", R"(["chime"])")},
     both(event("chime", R"(t="device" v="1")")),
     nullptr},
    {"setMode_forThermostat",
     QStringLiteral("velmo:setMode_forThermostat(\"Cool\", \"thermo\")"),
     {call("setMode_forThermostat", R"(["Cool","thermo"])")},
     both(event("thermo", R"(t="device_mode" v="Cool")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "thermo", "md"), "Cool"); }},
    {"setCoolPoint_forThermostat",
     QStringLiteral("velmo:setCoolPoint_forThermostat(78, \"thermo\")"),
     {call("setCoolPoint_forThermostat", R"([78,"thermo"])")},
     both(event("thermo", R"(t="device_cool" v="78")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "thermo", "cp"), "78"); }},
    {"setHeatPoint_forThermostat",
     QStringLiteral("velmo:setHeatPoint_forThermostat(-4, \"thermo\")"),
     {call("setHeatPoint_forThermostat", R"([-4,"thermo"])")},
     both(event("thermo", R"(t="device_heat" v="-4")")),
     nullptr},
    {"activateFanForThermostat",
     QStringLiteral("velmo:activateFanForThermostat(\"thermo\")"),
     {call("activateFanForThermostat", R"(["thermo"])")},
     {},
     [](SiteHome&, SiteCommands& commands) { EXPECT_TRUE(commands.fanActive(QStringLiteral("thermo"))); }},
    {"deactivateFanForThermostat",
     QStringLiteral("velmo:activateFanForThermostat(\"thermo\") velmo:deactivateFanForThermostat(\"thermo\")"),
     {call("activateFanForThermostat", R"(["thermo"])"), call("deactivateFanForThermostat", R"(["thermo"])")},
     {},
     [](SiteHome&, SiteCommands& commands) { EXPECT_FALSE(commands.fanActive(QStringLiteral("thermo"))); }},
    {"activateSnapshot",
     QStringLiteral("velmo:activateSnapshot(\"snap\")"),
     {call("activateSnapshot", R"(["snap"])")},
     both(event("lamp", R"(t="device" v="128")")) + both(event("app", R"(t="device" v="255")")) +
         both(event("lock", R"(t="device" v="1" lv="1")")) + both(event("thermo", R"(t="device_mode" v="Heat")")),
     [](SiteHome& home, SiteCommands&) { EXPECT_EQ(attribute(home, "lock", "lv"), "1"); }},
    {"fireTrigger",
     QStringLiteral("velmo:fireTrigger(\"trig\")"),
     {call("fireTrigger", R"(["trig"])"), call("ringDevice", R"(["chime"])")},
     both(event("chime", R"(t="device" v="1")")),
     [](SiteHome& home, SiteCommands&) {
         // Firing dates the trigger itself in "df". No report tells of that, so it is read from
         // the home; the two reports come from the chime.
         EXPECT_EQ(XmlDocument::attribute(home.trigger(QStringLiteral("trig")), "df"),
                   QStringLiteral("2026-12-15 10:00.00PST"));
     }},
    {"sendEventsForDevice_toJid_forDateString",
     QStringLiteral("velmo:sendEventsForDevice_toJid_forDateString(\"lamp\", \"anna@velmo.test/phone\", "
                    "\"2026-12-14\")"),
     {call("sendEventsForDevice_toJid_forDateString", R"(["lamp","anna@velmo.test/phone","2026-12-14"])")},
     {to(SiteTestHome::phoneA,
         QStringLiteral(R"(<es d="lamp"><e t="device" v="100" dt="2026-12-14 10:00.00PST"/></es>)"))},
     nullptr},
    {"sendEnvironmentToJid",
     QStringLiteral("velmo:sendEnvironmentToJid(\"carl@velmo.test/phone\")"),
     {call("sendEnvironmentToJid", R"(["carl@velmo.test/phone"])", QStringLiteral("carl@velmo.test/phone"))},
     {to(QStringLiteral("carl@velmo.test/phone"),
         QStringLiteral(
             R"(<site-information name="Test &amp; Co"><ds><d t="Appliance" i="app" n="Fan" a="A1" lv="0"/>...)"))},
     [](SiteHome&, SiteCommands& commands) {
         // Asking for the environment also subscribes the phone, behind the two that were there
         // before. From then on it hears of device events like them.
         EXPECT_EQ(commands.subscribers(),
                   QStringList({SiteTestHome::phoneA, SiteTestHome::phoneB, QStringLiteral("carl@velmo.test/phone")}));
     },
     QStringLiteral("carl@velmo.test/phone")},
    {"updateMobileDevice_name_address_platform_model_version",
     QStringLiteral("velmo:updateMobileDevice_name_address_platform_model_version(\"PHONE-A\", \"Anna's Phone\", \"\", "
                    "\"iOS\", \"iPhone\", \"Velmo Remote 1.0\")"),
     {call("updateMobileDevice_name_address_platform_model_version",
           R"(["PHONE-A","Anna's Phone","","iOS","iPhone","Velmo Remote 1.0"])")},
     {to(SiteTestHome::phoneB,
         QStringLiteral(
             R"(<event s="PHONE-A" t="registration" dt="{T}"><dictionary name="Anna's Phone" platform="iOS" )"
             R"(model="iPhone" version="Velmo Remote 1.0"/></event>)"))},
     [](SiteHome& home, SiteCommands&) {
         const auto* phone = home.findMobileDevice(QStringLiteral("PHONE-A"));
         // ASSERT leaves only this lambda, which is enough to keep the next line from reading
         // through a null pointer.
         ASSERT_NE(phone, nullptr);
         // The script passes no address, so the phone's address can only come from the sender of
         // the command.
         EXPECT_EQ(phone->jid, SiteTestHome::phoneA);
     }},
    {"updateMobileDevice_caller",
     QStringLiteral("velmo:updateMobileDevice_caller(\"PHONE-A\", \"Unavailable\")"),
     {call("updateMobileDevice_caller", R"(["PHONE-A","Unavailable"])")},
     {to(SiteTestHome::phoneB,
         QStringLiteral(R"(<event s="PHONE-A" t="caller" dt="{T}"><dictionary caller="Unavailable"/></event>)"))},
     nullptr},
    {"updateMobileDevice_status",
     // The repeated status is no news.
     QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-A\", \"Online\") "
                    "velmo:updateMobileDevice_status(\"PHONE-A\", \"Online\")"),
     {call("updateMobileDevice_status", R"(["PHONE-A","Online"])"),
      call("updateMobileDevice_status", R"(["PHONE-A","Online"])")},
     {to(SiteTestHome::phoneB,
         QStringLiteral(R"(<event s="PHONE-A" t="status" dt="{T}"><dictionary status="Online"/></event>)"))},
     nullptr},
    {"updateLatitude_longitude_forDevice",
     QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.774900, -122.419400, \"PHONE-A\")"),
     {call("updateLatitude_longitude_forDevice", R"([37.7749,-122.4194,"PHONE-A"])")},
     {to(SiteTestHome::phoneB, QStringLiteral(R"(<event s="PHONE-A" t="location" dt="{T}"><dictionary )"
                                              R"(latitude="37.774900" longitude="-122.419400"/></event>)"))},
     nullptr},
    {"updateLocationError_forDevice",
     QStringLiteral("velmo:updateLocationError_forDevice(\"Permission Denied\", \"PHONE-A\")"),
     {call("updateLocationError_forDevice", R"(["Permission Denied","PHONE-A"])")},
     {to(SiteTestHome::phoneB, QStringLiteral(R"(<event s="PHONE-A" t="location_error" dt="{T}"><dictionary )"
                                              R"(error="Permission Denied"/></event>)"))},
     nullptr},
    {"beaconMobileDevice",
     QStringLiteral("velmo:beaconMobileDevice(\"PHONE-B\")"),
     {call("beaconMobileDevice", R"(["PHONE-B"])")},
     {to(SiteTestHome::phoneB, QStringLiteral(R"(<beacon id="PHONE-B"/>)"))},
     nullptr},
    {"captureImageWithCamera",
     QStringLiteral("velmo:captureImageWithCamera(\"cam\")"),
     {call("captureImageWithCamera", R"(["cam"])")},
     both(QStringLiteral(R"(<photos camera="cam"><photo id="p1"/><photo id="p2"/>)"
                         R"(<photo id="capture-20261215100000-1"/></photos>)")),
     nullptr},
    {"fetchPhotoListForCamera",
     QStringLiteral("velmo:fetchPhotoListForCamera(\"cam\")"),
     {call("fetchPhotoListForCamera", R"(["cam"])")},
     {to(SiteTestHome::phoneA, QStringLiteral(R"(<photos camera="cam"><photo id="p1"/><photo id="p2"/></photos>)"))},
     nullptr},
    {"fetchPhoto_forCamera_width_height",
     QStringLiteral("velmo:fetchPhoto_forCamera_width_height(\"p2\", \"cam\", 320, 480)"),
     {call("fetchPhoto_forCamera_width_height", R"(["p2","cam",320,480])")},
     {to(SiteTestHome::phoneA,
         QStringLiteral(R"(<photo camera="cam" id="p2" date="2026-12-15 09:00:00 PST">/9j/...)"))},
     nullptr},
    {"fetchRecordingsForTivo",
     QStringLiteral("velmo:fetchRecordingsForTivo(\"tivo\")"),
     {call("fetchRecordingsForTivo", R"(["tivo"])")},
     {to(SiteTestHome::phoneA, QStringLiteral(R"(<recordings recorder="tivo"><recording title="News" )"
                                              R"(recorded="2026-12-08 18:00:00 -0800"/><folder title="Kids">)"
                                              R"(<recording title="Elmo &amp; Friends"/></folder></recordings>)"))},
     nullptr},
};

// SiteTestHome is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. Each row runs on a fixture object of its own,
// so no state passes from one command to the next.
class SiteCommandTest : public SiteTestHome, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SiteCommandTest, RecordsTheCallAndSendsItsReports) {
    const CommandCase& c = GetParam();
    ASSERT_TRUE(load(fixture));
    // Device events go to subscribers, so without this the rows built with both() would get no
    // reports. It must leave no calls or reports behind, because both lists are compared whole
    // below.
    subscribePhones();
    QString error;
    ASSERT_TRUE(run(c.script, c.from, &error)) << qPrintable(error);
    // Compares the whole list in order, so a call too many, such as an unexpected nested one,
    // fails just like a missing one.
    EXPECT_EQ(recordedCalls(), c.calls);
    const QStringList sent = takeReports();
    // An ASSERT, because the loop below uses the index of a sent report to read the expected ones;
    // with unequal counts it could read past the end.
    ASSERT_EQ(sent.size(), c.reports.size()) << qPrintable(sent.join(QLatin1Char('\n')));
    for (int i = 0; i < sent.size(); ++i) {
        const QString& expected = c.reports.at(i);
        // Long payloads, such as an environment or a photo, are compared only up to the three
        // dots, which chopped(3) takes off. A failure prints the first 400 characters, not the
        // whole payload.
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(sent.at(i).startsWith(expected.chopped(3))) << qPrintable(sent.at(i).left(400));
        else
            EXPECT_EQ(sent.at(i), expected);
    }
    // A row's nullptr makes an empty std::function, which tests false here; calling it would
    // throw.
    if (c.check)
        c.check(*home, *commands);
}

// Names each test after its command. GoogleTest wants these names to be unique and made of
// letters, digits and underscores, so a second row for the same command would be rejected.
INSTANTIATE_TEST_SUITE_P(AllCommands, SiteCommandTest, ::testing::ValuesIn(commandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new command changes the numbers here and needs a row in commandCases. The set drops repeated
// names, so 26 entries in the table and 26 in the set together mean that no name occurs twice.
TEST(SiteCommandTable, HoldsTheTwentySixCommandsOnce) {
    QSet<QString> names;
    for (const auto& command : SiteCommands::table())
        names.insert(QString::fromLatin1(command.name));
    EXPECT_EQ(SiteCommands::table().size(), 26u);
    EXPECT_EQ(names.size(), 26);
    EXPECT_EQ(commandCases.size(), 26u);
}

using SiteCommandEffects = SiteTestHome;

// Follows a photo from the command to the decoded image: the report is split, its XML parsed, the
// text decoded from Base64 and the size of the picture compared.
TEST_F(SiteCommandEffects, PhotoIsScaledIntoTheAskedSizeAndSentAsBase64Lines) {
    ASSERT_TRUE(load(fixture));
    ASSERT_TRUE(run(QStringLiteral("velmo:fetchPhoto_forCamera_width_height(\"p1\", \"cam\", 320, 480)")));
    const QStringList sent = takeReports();
    ASSERT_EQ(sent.size(), 1);
    // section() from field 1 takes everything behind the first bar, so a bar inside the payload
    // would not cut it short.
    const XmlDocument payload = XmlDocument::parse(sent.first().section(QLatin1Char('|'), 1).toUtf8());
    ASSERT_FALSE(payload.isNull());
    EXPECT_EQ(XmlDocument::attribute(payload.root(), "date"), QStringLiteral("2026-12-15 08:00:00 PST"));
    const QString text = XmlDocument::textContent(payload.root());
    // Empty parts are skipped because a line break at the start or end of the text would otherwise
    // count as a line and upset the check of the lengths.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With a single line the loop below would have nothing to check.
    ASSERT_GT(lines.size(), 1);
    // The last line holds what is left over and may be shorter, so it is left out. A full line of
    // 76 characters carries 76 / 4 x 3 = 57 bytes.
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_EQ(line.size(), 76);
    // fromBase64() skips characters outside the alphabet by default, so the line breaks need not
    // be removed first.
    const QImage image = QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "JPEG");
    ASSERT_FALSE(image.isNull());
    // The smaller ratio decides: 320 / 800 = 0.4 against 480 / 600 = 0.8, so the height becomes
    // 600 x 0.4 = 240 and the proportions stay.
    EXPECT_EQ(image.size(), QSize(320, 240)); // 800 x 600 fitted into 320 x 480

    // A larger screen gets the photo as it was taken, never enlarged.
    ASSERT_TRUE(run(QStringLiteral("velmo:fetchPhoto_forCamera_width_height(\"p1\", \"cam\", 2000, 2000)")));
    // value(0) gives an empty string when no report came, where first() would read from an empty
    // list.
    const QString big = takeReports().value(0).section(QLatin1Char('|'), 1);
    const XmlDocument bigPayload = XmlDocument::parse(big.toUtf8());
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(XmlDocument::textContent(bigPayload.root()).toLatin1())).size(),
              QSize(800, 600));
}

TEST_F(SiteCommandEffects, CaptureAddsAPhotoThatCanBeFetched) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    ASSERT_TRUE(run(QStringLiteral("velmo:captureImageWithCamera(\"cam\")")));
    // Drops the photo lists that the capture sent to both phones, so that the count below covers
    // the fetch alone.
    takeReports();
    // The identifier is made of the clock's date and time and a running number: the first capture
    // at 10:00:00 on 2026-12-15 is capture-20261215100000-1.
    ASSERT_TRUE(run(
        QStringLiteral("velmo:fetchPhoto_forCamera_width_height(\"capture-20261215100000-1\", \"cam\", 320, 480)")));
    // One report although two phones are subscribed: a fetched photo goes only to the phone that
    // asked for it.
    const QStringList sent = takeReports();
    ASSERT_EQ(sent.size(), 1);
    const XmlDocument payload = XmlDocument::parse(sent.first().section(QLatin1Char('|'), 1).toUtf8());
    // The capture is dated by the test home's clock, the same moment that is in its identifier.
    EXPECT_EQ(XmlDocument::attribute(payload.root(), "date"), QStringLiteral("2026-12-15 10:00:00 PST"));
    EXPECT_FALSE(
        QImage::fromData(QByteArray::fromBase64(XmlDocument::textContent(payload.root()).toLatin1())).isNull());
}

TEST_F(SiteCommandEffects, RegisteredPhonesAppearInLaterEnvironments) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    // Three commands in one script, sent by Ben's phone about itself. Each changes a different
    // part of the record, and all of them must show in the one element checked at the end.
    ASSERT_TRUE(run(QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-B\", \"Online\") "
                                   "velmo:updateMobileDevice_caller(\"PHONE-B\", \"5551234567\") "
                                   "velmo:updateLatitude_longitude_forDevice(47.5, 8.25, \"PHONE-B\")"),
                    phoneB));
    // Ben's own phone heard nothing of its own news; Anna's heard all of it.
    for (const QString& report : takeReports())
        EXPECT_TRUE(report.startsWith(phoneA + QLatin1Char('|'))) << qPrintable(report);
    // Sent as phone A, the default sender, and naming phone A's own address, since an environment
    // is given only to the phone that asks.
    ASSERT_TRUE(run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\")").arg(phoneA)));
    const QString environment = takeReports().value(0);
    // A registered phone is listed as a device. Its name, platform, model and version were there
    // before this script; the status, caller and position come from the three commands above.
    // Positions are written with six decimals, so 47.5 becomes 47.500000.
    EXPECT_TRUE(environment.contains(QStringLiteral(
        R"(<d t="Mobile Device" i="PHONE-B" n="Ben's Phone" p="iOS" m="iPhone" sv="Velmo Remote 1.0" st="Online" )"
        R"(lc="5551234567" lat="47.500000" lon="8.250000"/>)")))
        << qPrintable(environment);
}

// A target that does not exist or is of the wrong kind, or a value out of range, is no script
// error: run() still succeeds, but nothing is sent.
TEST_F(SiteCommandEffects, NothingHappensForUnknownOrUnfitTargets) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    // Most rows pair a command with an unknown identifier or with a device of another kind. The
    // others have unusable values: a photo width of 0, a day that is no date, a latitude beyond
    // 90, and 0/0, which is NaN in Lua. NaN compares false with every number, so a plain range
    // check need not notice it.
    const char* scripts[] = {
        "velmo:activateDevice(\"nobody\")",
        "velmo:activateDevice(\"thermo\")",
        "velmo:setMode_forThermostat(\"Heat\", \"lamp\")",
        "velmo:lightsOnForHouse(\"lamp\")",
        "velmo:activateSnapshot(\"nothing\")",
        "velmo:fireTrigger(\"nothing\")",
        "velmo:beaconMobileDevice(\"NEVER-REGISTERED\")",
        "velmo:fetchPhotoListForCamera(\"lamp\")",
        "velmo:fetchPhoto_forCamera_width_height(\"p9\", \"cam\", 320, 480)",
        "velmo:fetchPhoto_forCamera_width_height(\"p1\", \"cam\", 0, 480)",
        "velmo:fetchRecordingsForTivo(\"cam\")",
        "velmo:sendEventsForDevice_toJid_forDateString(\"lamp\", \"a@b/c\", \"yesterday\")",
        "velmo:sendEventsForDevice_toJid_forDateString(\"nobody\", \"a@b/c\", \"2026-12-14\")",
        "velmo:setLevel_forDevice(0/0, \"lamp\")",
        "velmo:updateLatitude_longitude_forDevice(91.0, 0.0, \"PHONE-B\")",
    };
    for (const char* script : scripts) {
        EXPECT_TRUE(run(QString::fromLatin1(script))) << script;
        // Taking the reports after each script empties the list, so a stray report is blamed on
        // the script that caused it.
        EXPECT_TRUE(takeReports().isEmpty()) << script;
    }
    // The lamp still has its first level, so neither the NaN level nor the house command aimed at
    // it has changed it.
    EXPECT_EQ(XmlDocument::attribute(home->device(QStringLiteral("lamp")), "lv"), QStringLiteral("0"));
}

// The environment (with the events that follow it) and a device's history go only to the phone
// that asks, whatever address its script names.
struct NamedAddressCase {
    const char* name;
    QString address;
    // True when the address counts as the sender's own, so that both questions are answered;
    // otherwise both are refused.
    bool isTheSender;
};

void PrintTo(const NamedAddressCase& c, std::ostream* out) {
    *out << c.name;
}

class SiteNamedAddressTest : public SiteTestHome, public ::testing::WithParamInterface<NamedAddressCase> {};

// Sends both questions with the row's address and looks at four things: the reports, the
// subscribers, the warnings, and who hears of a later event. No phones are subscribed beforehand,
// so any subscriber found comes from this script.
TEST_P(SiteNamedAddressTest, AnswersGoOnlyToTheSender) {
    const NamedAddressCase& c = GetParam();
    ASSERT_TRUE(load(fixture));
    const QString carl = QStringLiteral("carl@velmo.test/phone");
    // Held in an optional so that recording can be ended by reset() in the middle of the test;
    // only warnings from the two questions are to be counted.
    std::optional<LogRecorder> log(std::in_place, "velmo.site");
    // A single arg() fills every %1, so both commands name the same address.
    ASSERT_TRUE(run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\") "
                                   "velmo:sendEventsForDevice_toJid_forDateString(\"lamp\", \"%1\", \"2026-12-14\")")
                        .arg(c.address),
                    carl));
    // Copied out before reset(), which destroys the recorder.
    const QStringList warnings = log->warnings();
    log.reset();
    const QStringList sent = takeReports();
    if (c.isTheSender) {
        ASSERT_EQ(sent.size(), 2) << qPrintable(sent.join(QLatin1Char('\n')));
        EXPECT_TRUE(sent.at(0).startsWith(carl + QStringLiteral("|<site-information ")));
        EXPECT_TRUE(sent.at(1).startsWith(carl + QStringLiteral("|<es d=\"lamp\">")));
        // The subscriber too is kept under the sending address, once.
        EXPECT_EQ(commands->subscribers(), QStringList(carl));
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(QLatin1Char('\n')));
    } else {
        EXPECT_TRUE(sent.isEmpty()) << qPrintable(sent.join(QLatin1Char('\n')));
        // A refused request must not subscribe anybody, or the named address would get every later
        // event.
        EXPECT_TRUE(commands->subscribers().isEmpty());
        // One warning for each refused command.
        EXPECT_EQ(warnings.size(), 2);
    }
    // Nor do later events go anywhere else.
    ASSERT_TRUE(run(QStringLiteral("velmo:activateDevice(\"app\")"), phoneA));
    // The command came from phone A, which has not subscribed in this test. Being subscribed, not
    // having sent the command, decides who hears of an event, so not even phone A may get a
    // report.
    for (const QString& report : takeReports())
        EXPECT_TRUE(report.startsWith(carl + QLatin1Char('|'))) << qPrintable(report);
}

// The rows draw the line between equal and different addresses: account and domain are compared
// without regard to case, the resource exactly. An address without a resource, the bare domain and
// an empty one all count as foreign.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SiteNamedAddressTest,
    ::testing::Values(NamedAddressCase{"Own", QStringLiteral("carl@velmo.test/phone"), true},
                      NamedAddressCase{"OwnAsTheServiceMayWriteIt", QStringLiteral("Carl@Velmo.Test/phone"), true},
                      NamedAddressCase{"AnotherAccount", QStringLiteral("eve@elsewhere.test/laptop"), false},
                      NamedAddressCase{"ARosterContact", SiteTestHome::phoneA, false},
                      NamedAddressCase{"AnotherResourceOfTheAccount", QStringLiteral("carl@velmo.test/tablet"), false},
                      NamedAddressCase{"ResourceInOtherCase", QStringLiteral("carl@velmo.test/Phone"), false},
                      NamedAddressCase{"TheBareAccount", QStringLiteral("carl@velmo.test"), false},
                      NamedAddressCase{"TheService", QStringLiteral("velmo.test"), false},
                      NamedAddressCase{"Nothing", QString(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A phone identifier stays with the account that named it first. Ben registered PHONE-B from
// ben@velmo.test/phone; here others try to change or take it.
struct PhoneClaimCase {
    const char* name;
    // The sender decides whose claim it is; the scripts all act on PHONE-B.
    QString from;
    QString script;
    bool changes; // the claim is the owner's and holds
};

void PrintTo(const PhoneClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class SitePhoneClaimTest : public SiteTestHome, public ::testing::WithParamInterface<PhoneClaimCase> {};

// Compares Ben's phone before and after the row's script. A foreign claim must change no field and
// send nothing; the owner's must change something and be reported. Either way the phone stays with
// Ben's account.
TEST_P(SitePhoneClaimTest, OnlyTheAccountThatRegisteredAPhoneChangesIt) {
    const PhoneClaimCase& c = GetParam();
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    // A copy, because a reference would show the changed phone and then compare equal to itself.
    // PHONE-B has to be registered by now, as the pointer is used without a check.
    const SiteHome::MobileDevice before = *home->findMobileDevice(QStringLiteral("PHONE-B"));
    ASSERT_TRUE(run(c.script, c.from));
    const QStringList sent = takeReports();
    // Looked up again after the script, so the test does not rely on the phone keeping its place
    // in memory while phones are updated.
    const SiteHome::MobileDevice& after = *home->findMobileDevice(QStringLiteral("PHONE-B"));
    // Compares field by field, so a new field of MobileDevice has to be added here, or a foreign
    // change to it would go unnoticed.
    const auto same = [](const SiteHome::MobileDevice& a, const SiteHome::MobileDevice& b) {
        return a.account == b.account && a.jid == b.jid && a.name == b.name && a.platform == b.platform &&
               a.model == b.model && a.version == b.version && a.status == b.status && a.lastCaller == b.lastCaller &&
               a.locationError == b.locationError && a.latitude == b.latitude && a.longitude == b.longitude;
    };
    // The owner is the address without its resource, which is why Ben's tablet may change what his
    // phone registered.
    EXPECT_EQ(after.account, QStringLiteral("ben@velmo.test"));
    if (c.changes) {
        EXPECT_FALSE(same(before, after));
        EXPECT_FALSE(sent.isEmpty()); // the other phones hear of it
    } else {
        EXPECT_TRUE(same(before, after));
        EXPECT_TRUE(sent.isEmpty()) << qPrintable(sent.join(QLatin1Char('\n')));
    }
    // Its beacon goes where its own account last registered it from.
    ASSERT_TRUE(run(QStringLiteral("velmo:beaconMobileDevice(\"PHONE-B\")"), phoneA));
    // Phone A may ask for the beacon of another account's phone, and the beacon goes to that phone
    // alone. In the tablet row this is the address the registration has just been sent from.
    EXPECT_EQ(takeReports(), QStringList(after.jid + QStringLiteral("|<beacon id=\"PHONE-B\"/>")));
    // The line above compares with whatever address the record now holds, so it would also pass
    // for a phone that was taken over. This one ties the address to Ben's account.
    EXPECT_TRUE(after.jid.startsWith(QStringLiteral("ben@velmo.test/")));
}

// Used by a foreign row and by the owner's. The name differs from the registered "Ben's Phone", so
// an accepted registration is sure to change the record.
const QString registerB = QStringLiteral(
    "velmo:updateMobileDevice_name_address_platform_model_version(\"PHONE-B\", \"Taken\", \"\", \"iOS\", "
    "\"iPhone\", \"Velmo Remote 1.0\")");

// The first five rows try each updating command from Anna's phone and must fail; the last two come
// from Ben's account, once from a new resource and once from the phone itself.
INSTANTIATE_TEST_SUITE_P(
    Claims, SitePhoneClaimTest,
    ::testing::Values(
        PhoneClaimCase{"RegistrationByAnotherAccount", SiteTestHome::phoneA, registerB, false},
        PhoneClaimCase{"CallerOfAnotherAccount", SiteTestHome::phoneA,
                       QStringLiteral("velmo:updateMobileDevice_caller(\"PHONE-B\", \"5550000\")"), false},
        PhoneClaimCase{"StatusOfAnotherAccount", SiteTestHome::phoneA,
                       QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-B\", \"Online\")"), false},
        PhoneClaimCase{"PositionOfAnotherAccount", SiteTestHome::phoneA,
                       QStringLiteral("velmo:updateLatitude_longitude_forDevice(1.0, 2.0, \"PHONE-B\")"), false},
        PhoneClaimCase{"LocationErrorOfAnotherAccount", SiteTestHome::phoneA,
                       QStringLiteral("velmo:updateLocationError_forDevice(\"Unknown Location\", \"PHONE-B\")"), false},
        // The owner signed in again under another resource: its beacons follow.
        PhoneClaimCase{"RegistrationFromAnotherResourceOfTheAccount", QStringLiteral("ben@velmo.test/tablet"),
                       registerB, true},
        PhoneClaimCase{"PositionFromTheAccount", SiteTestHome::phoneB,
                       QStringLiteral("velmo:updateLatitude_longitude_forDevice(1.0, 2.0, \"PHONE-B\")"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteCommandEffects, PhonesCannotNameDevicesAndAnAccountKeepsAFewOfThem) {
    ASSERT_TRUE(load(fixture));
    subscribePhones();
    // A phone named like a device would have its events land on the device.
    ASSERT_TRUE(run(QStringLiteral("velmo:updateMobileDevice_status(\"lamp\", \"Online\") "
                                   "velmo:updateLatitude_longitude_forDevice(1.0, 2.0, \"thermo\")")));
    // The identifiers belong to devices of the home, so no phone is registered under them and no
    // event is sent.
    EXPECT_EQ(home->findMobileDevice(QStringLiteral("lamp")), nullptr);
    EXPECT_EQ(home->findMobileDevice(QStringLiteral("thermo")), nullptr);
    EXPECT_TRUE(takeReports().isEmpty());

    QString script;
    // Five more than the limit, all in one script. Even if Anna had no phone before, A-0 up to the
    // limit less one would fill her places, so the identifier numbered with the limit itself must
    // be refused.
    for (int i = 0; i < SiteCommands::maximumPhonesPerAccount + 5; ++i)
        script += QStringLiteral("velmo:updateMobileDevice_status(\"A-%1\", \"Online\") ").arg(i);
    // Still succeeds: registrations beyond the limit are dropped without failing the script.
    ASSERT_TRUE(run(script));
    int annas = 0;
    // Counts by account, not by identifier, so phones that Anna registered earlier are included.
    // Each comparison adds 0 or 1.
    for (const SiteHome::MobileDevice& phone : home->mobileDevices())
        annas += phone.account == QLatin1String("anna@velmo.test");
    EXPECT_EQ(annas, SiteCommands::maximumPhonesPerAccount);
    EXPECT_EQ(home->findMobileDevice(QStringLiteral("A-%1").arg(SiteCommands::maximumPhonesPerAccount)), nullptr);
    // Another account still registers its own.
    ASSERT_TRUE(run(QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-B2\", \"Online\")"), phoneB));
    EXPECT_NE(home->findMobileDevice(QStringLiteral("PHONE-B2")), nullptr);
}

TEST_F(SiteCommandEffects, ACameraKeepsItsLatestCapturesAndItsOwnPhotos) {
    ASSERT_TRUE(load(fixture));
    // Three over the limit, so exactly the captures numbered 1 to 3 have to go.
    const int captures = SiteCommands::maximumCapturesPerCamera + 3;
    for (int i = 0; i < captures; ++i) {
        // The clock moves before each capture, so the first is dated 10:01:00, the second 10:02:00
        // and so on, and the identifiers below can be told in advance.
        now = now.addSecs(60);
        ASSERT_TRUE(run(QStringLiteral("velmo:captureImageWithCamera(\"cam\")")));
    }
    QStringList identifiers;
    for (const SiteHome::Photo& photo : home->photos(QStringLiteral("cam")))
        identifiers.append(photo.identifier);
    // The 2 are the fixture's own photos p1 and p2, which neither count towards the limit nor are
    // removed to make room.
    EXPECT_EQ(identifiers.size(), 2 + SiteCommands::maximumCapturesPerCamera);
    EXPECT_TRUE(identifiers.contains(QStringLiteral("p1")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("p2")));
    // The three oldest captures went; the latest is there.
    EXPECT_FALSE(identifiers.contains(QStringLiteral("capture-20261215100100-1")));
    EXPECT_FALSE(identifiers.contains(QStringLiteral("capture-20261215100300-3")));
    // The fourth capture, at 10:04:00, is now the oldest one kept. Numbers are not given out again
    // when earlier captures go.
    EXPECT_TRUE(identifiers.contains(QStringLiteral("capture-20261215100400-4")));
    // The last identifier depends on the limit, so it is worked out from the clock and the number
    // of captures instead of being written down.
    EXPECT_TRUE(identifiers.contains(
        QStringLiteral("capture-%1-%2").arg(now.toString(QStringLiteral("yyyyMMddHHmmss"))).arg(captures)));
}

// Without a limit on nesting this script would never come to an end. Reaching the limit is no
// error for the phone: run() still returns true.
TEST_F(SiteCommandEffects, TriggersFiringEachOtherStop) {
    ASSERT_TRUE(load(fixture));
    ASSERT_TRUE(run(QStringLiteral("velmo:fireTrigger(\"loop\")")));
    EXPECT_EQ(recordedCalls().size(), 5); // the phone's call and four nested ones
    // The trigger is still dated as fired, although the chain behind it was cut off.
    EXPECT_TRUE(XmlDocument::hasAttribute(home->trigger(QStringLiteral("loop")), "df"));
}
} // namespace
