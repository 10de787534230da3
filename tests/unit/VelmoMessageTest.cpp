/*
 * Builds the iq envelopes that carry scripts to a site and checks their shape, both in memory and
 * after being written and parsed again. The bare envelope has a query element without a language;
 * the script and environment messages fill that query in. Scripts with markup, quotes or control
 * characters must come back from the written XML unchanged.
 */
#include <gtest/gtest.h>

#include "link/FetchSiteInformationMessage.h"
#include "link/ScriptMessage.h"
#include "model/ScriptCommand.h"

TEST(VelmoMessageTest, EnvelopesHaveTheTemplateShape) {
    const XmlDocument empty = VelmoMessage::iq();
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(XmlDocument::name(empty.root()), QStringLiteral("iq"));
    EXPECT_EQ(XmlDocument::attribute(empty.root(), "type"), QStringLiteral("get"));
    // The bare envelope carries no id and, further down, no language.
    EXPECT_FALSE(XmlDocument::hasAttribute(empty.root(), "id"));
    xmlNodePtr query = VelmoMessage::query(empty);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(query->ns->href), "velmo:script");
    EXPECT_FALSE(XmlDocument::hasAttribute(query, "language"));

    const XmlDocument script = ScriptMessage::iqForDeviceScript(nullptr, QStringLiteral("velmo:ringDevice(\"a<b&c\")"));
    EXPECT_EQ(XmlDocument::attribute(VelmoMessage::query(script), "language"), QStringLiteral("lua"));
    EXPECT_EQ(VelmoMessage::script(script), QStringLiteral("velmo:ringDevice(\"a<b&c\")"));
    // The root holds the query and no other element.
    EXPECT_EQ(XmlDocument::childElements(script.root()).size(), 1u);
    // The XML layer escapes the script when written, and it reads back the same.
    const QByteArray written = script.toByteArray();
    EXPECT_TRUE(written.contains("a&lt;b&amp;c")) << written.constData();
    EXPECT_EQ(VelmoMessage::script(XmlDocument::parse(written)), QStringLiteral("velmo:ringDevice(\"a<b&c\")"));
}

TEST(VelmoMessageTest, EnvironmentRequestNamesTheOwnAddress) {
    // The space and the apostrophe in the resource must pass through the script unharmed.
    const QString own = QStringLiteral("alice@velmo.test/Alice's Phone");
    const XmlDocument iq = FetchSiteInformationMessage::iqForJid(own);
    EXPECT_EQ(VelmoMessage::script(iq), ScriptCommand::sendEnvironmentToJid(own));
    EXPECT_EQ(XmlDocument::attribute(VelmoMessage::query(iq), "language"), QStringLiteral("lua"));
}

TEST(VelmoMessageTest, EscapedControlCharactersNeverReachTheXml) {
    // XML 1.0 cannot hold U+0000, U+0001 or U+001F, not even as character references.
    // ScriptCommand therefore has to escape them in the script text itself, or the written iq
    // would not parse.
    const QString script =
        ScriptCommand::setModeForThermostat(QString(QChar(0)) + QStringLiteral("\x01\x1f\n"), QStringLiteral("t"));
    const XmlDocument iq = ScriptMessage::iqForDeviceScript(nullptr, script);
    const QByteArray written = iq.toByteArray();
    const XmlDocument reread = XmlDocument::parse(written);
    ASSERT_FALSE(reread.isNull()) << written.constData();
    // Compares with the already escaped script: the XML layer adds nothing to it and takes nothing
    // away.
    EXPECT_EQ(VelmoMessage::script(reread), script);
}
