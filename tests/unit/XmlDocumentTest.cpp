/*
 * Exercises XmlDocument through its static helpers: values read from parsed elements, input that
 * must be refused, and fragments with several top elements. A refusal shows as a document whose
 * isNull() is true, with the reason in an optional QString, so the tests assert isNull() before
 * they use root().
 */
#include <gtest/gtest.h>

#include "platform/XmlDocument.h"

TEST(XmlDocument, ReadsElementsAttributesAndText) {
    const XmlDocument doc = XmlDocument::parse(
        R"(<site-information name="Home &amp; Garden"><ds><d i="1" n="K&#252;che"/><d i="2"/></ds>text</site-information>)");
    ASSERT_FALSE(doc.isNull());
    xmlNodePtr root = doc.root();
    EXPECT_EQ(XmlDocument::name(root), QStringLiteral("site-information"));
    EXPECT_EQ(XmlDocument::attribute(root, "name"), QStringLiteral("Home & Garden"));
    EXPECT_FALSE(XmlDocument::attribute(root, "missing").has_value());
    // The two lookups chain: lastChildElement finds "ds" below the root, childElements lists its
    // "d" children in document order, so devices[0] is the one with i="1".
    const auto devices = XmlDocument::childElements(XmlDocument::lastChildElement(root, "ds"), "d");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(XmlDocument::attribute(devices[0], "n"), QStringLiteral("Küche"));
    const auto attributes = XmlDocument::attributes(devices[0]);
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0].first, QStringLiteral("i"));
    EXPECT_EQ(attributes[1].second, QStringLiteral("Küche"));
}

TEST(XmlDocument, RejectsMalformedAndOversizedInput) {
    QString error;
    EXPECT_TRUE(XmlDocument::parse("<a><b></a>", &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(XmlDocument::parse("", &error).isNull());
    // The last argument limits the input size: 100 spaces and the four characters of "<a/>" make
    // 104, which is over 50, and the message has to name that limit.
    EXPECT_TRUE(XmlDocument::parse(QByteArray(100, ' ') + "<a/>", &error, 50).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("50")));
}

TEST(XmlDocument, RefusesEntityDeclarationsButKeepsPredefinedEntities) {
    const QByteArray declarations[] = {
        R"(<!DOCTYPE a [<!ENTITY x "expanded">]><a v="&x;">&x;</a>)",
        R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/hostname">]><a>&x;</a>)",
    };
    for (const QByteArray& xml : declarations) {
        QString error;
        EXPECT_TRUE(XmlDocument::parse(xml, &error).isNull()) << xml.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    QByteArray lolz = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // Builds lol1 to lol9, where lol1 names lol eight times and each later one names its
    // predecessor eight times. Expanding &lol9; would give 8^9, or 134217728, copies of "lol".
    for (int i = 1; i < 10; ++i)
        lolz += QStringLiteral("<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">")
                    .arg(i)
                    .arg(i == 1 ? QString() : QString::number(i - 1))
                    .toUtf8();
    lolz += "]><lolz>&lol9;</lolz>";
    EXPECT_TRUE(XmlDocument::parse(lolz).isNull());

    // A document type without declarations (old RSS feeds) is accepted and not fetched.
    const XmlDocument rss = XmlDocument::parse(
        R"(<!DOCTYPE rss SYSTEM "http://my.netscape.com/publish/formats/rss-0.91.dtd"><rss>&lt;&#65;&gt;</rss>)");
    ASSERT_FALSE(rss.isNull());
    // &lt; and &gt; are predefined in XML and &#65; is the character "A", so none of them needs a
    // declaration.
    EXPECT_EQ(XmlDocument::textContent(rss.root()), QStringLiteral("<A>"));
}

TEST(XmlDocument, DeepNestingIsRefusedNotACrash) {
    QByteArray xml;
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    EXPECT_TRUE(XmlDocument::parse(xml).isNull());
}

TEST(XmlDocument, ParsesAFragmentOfSeveralElements) {
    // Two elements side by side are not a well-formed document; parseFragment puts them below a
    // root of its own, so they are read as children of root().
    const XmlDocument doc = XmlDocument::parseFragment(R"(<?xml version="1.0"?><a x="1"/><b>t</b>)");
    ASSERT_FALSE(doc.isNull());
    const auto children = XmlDocument::childElements(doc.root());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(XmlDocument::name(XmlDocument::lastChildElement(doc.root())), QStringLiteral("b"));
    EXPECT_EQ(doc.toByteArray(children[0]), QByteArray(R"(<a x="1"/>)"));
}
