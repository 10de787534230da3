// The site's reports as they leave it: the libxml2 payload written into the IQ stanza.
#include <QBuffer>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include "SiteReportIq.h"
#include "SiteReports.h"
#include "platform/XmlDocument.h"

// Serializes site reports into IQ stanzas and parses the bytes back, so the checks compare what a
// receiver would read and not the exact escaping. Each test builds a report document, hands it to
// the IQ as a shared const pointer, writes the stanza through a stream writer into a memory
// buffer, then reads the payload as the last child element of the root. One covers attribute text,
// the other base64 element text.
TEST(SiteReportIq, CarriesThePayloadWithEveryCharacter) {
    SiteEvent event{QStringLiteral("thermo"),
                    QDateTime(QDate(2026, 12, 15), QTime(10, 0)),
                    {{QStringLiteral("t"), QStringLiteral("device_mode")},
                     {QStringLiteral("v"), QStringLiteral("a \"b\" <c> & 'd'\nK\u00fcche \U0001F3E0")}},
                    {{QStringLiteral("status"), QStringLiteral("On]]>line")}}};
    const SiteReportIq iq(QStringLiteral("phone@velmo.test/Anna's Phone"),
                          std::make_shared<const XmlDocument>(SiteReports::event(event)));
    QByteArray stanza;
    QBuffer buffer(&stanza);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    iq.toXml(&writer);
    buffer.close();

    const XmlDocument parsed = XmlDocument::parse(stanza);
    ASSERT_FALSE(parsed.isNull()) << stanza.constData();
    EXPECT_EQ(XmlDocument::name(parsed.root()), QStringLiteral("iq"));
    EXPECT_EQ(XmlDocument::attribute(parsed.root(), "to"), QStringLiteral("phone@velmo.test/Anna's Phone"));
    // A missing id and an empty one both fail here.
    EXPECT_FALSE(XmlDocument::attribute(parsed.root(), "id").value_or(QString()).isEmpty());
    xmlNodePtr payload = XmlDocument::lastChildElement(parsed.root());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(XmlDocument::name(payload), QStringLiteral("event"));
    // The newline in the value survives only if written as a character reference: XML parsers turn
    // a literal line break in an attribute into a space.
    EXPECT_EQ(XmlDocument::attribute(payload, "v"), event.attributes[1].second);
    EXPECT_EQ(XmlDocument::attribute(XmlDocument::lastChildElement(payload, "dictionary"), "status"),
              QStringLiteral("On]]>line"));
}

TEST(SiteReportIq, KeepsPhotoTextAndNestedFolders) {
    const QByteArray bytes(5000, '\xA5');
    const SiteReportIq photo(QStringLiteral("a@b/c"), std::make_shared<const XmlDocument>(SiteReports::photo(
                                                          QStringLiteral("cam"), QStringLiteral("p1"),
                                                          QStringLiteral("2026-12-15 10:00:00 PST"), bytes)));
    QByteArray stanza;
    QBuffer buffer(&stanza);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    photo.toXml(&writer);
    buffer.close();
    const XmlDocument parsed = XmlDocument::parse(stanza);
    ASSERT_FALSE(parsed.isNull());
    xmlNodePtr payload = XmlDocument::lastChildElement(parsed.root());
    // Decoding skips line breaks, so this holds with or without them; 5000 bytes make 6668 base64
    // characters.
    EXPECT_EQ(QByteArray::fromBase64(XmlDocument::textContent(payload).toLatin1()), bytes);
    // Checks separately that the breaks in the encoded text reach the stanza.
    EXPECT_TRUE(XmlDocument::textContent(payload).contains(QLatin1Char('\n')));
}
