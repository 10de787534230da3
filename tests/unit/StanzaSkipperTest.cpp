/*
 * Feeds byte sequences to a StanzaSkipper and checks where it says the first stanza ends. The
 * table of well-formed stanzas is used with a second stanza appended, so an end found too early or
 * too late shows as a wrong offset. Each row runs through one skipper in a single read and through
 * another byte by byte, which proves that its state carries over between reads. The last test
 * takes openings that cannot start a stanza and expects them to be refused.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "link/StanzaSkipper.h"

namespace {
// A stanza (with what may stand before it) and the stream's next bytes behind it.
const struct {
    const char* name;
    QByteArray stanza;
} stanzas[] = {
    {"empty element", "<iq/>"},
    {"element with text", "<message><body>a &lt; b</body></message>"},
    {"whitespace and a comment first", " \n<!-- <iq> --><iq/>"},
    {"'>' and '/>' in quoted values", "<iq a='x>y' b=\"/>\" c='\"'><q v=\"a>b\"/></iq>"},
    {"end tags inside a comment", "<iq><!-- </iq> -- - --></iq>"},
    {"end tags inside CDATA", "<iq><![CDATA[</iq> ]] > ]]></iq>"},
    {"a processing instruction inside", "<iq><?pi </iq> ? > ?></iq>"},
    {"a long name", "<message><" + QByteArray(60000, 'n') + "/></message>"},
    {"deep nesting", "<m>" + QByteArray("<e>").repeated(25000) + QByteArray("</e>").repeated(25000) + "</m>"},
    {"multi-byte characters", "<d n='K\xc3\xbc"
                              "che'>\xf0\x9f\x98\x80</d>"},
};
const QByteArray next = "<iq id='next'/>";
} // namespace

// The end is found exactly, whether the bytes come in one read or one at a time.
TEST(StanzaSkipperTest, FindsTheStanzasEndInAnyReads) {
    for (const auto& row : stanzas) {
        const QByteArray bytes = row.stanza + next;
        StanzaSkipper whole;
        // The result is an offset into this read, just past the stanza: for "<iq/>" it is 5 of the
        // 20 bytes passed.
        EXPECT_EQ(whole.read(bytes.constData(), bytes.size()), row.stanza.size()) << row.name;
        EXPECT_EQ(whole.bytesRead(), row.stanza.size()) << row.name;

        StanzaSkipper single;
        qsizetype endedAt = -1;
        // The byte that completes the stanza makes its own read return 1, because the end lies one
        // byte into that read. The total length is therefore i + 1, and the loop stops there so
        // that the next stanza is not fed in.
        for (qsizetype i = 0; i < bytes.size() && endedAt < 0; ++i)
            if (single.read(bytes.constData() + i, 1) == 1)
                endedAt = i + 1;
        EXPECT_EQ(endedAt, row.stanza.size()) << row.name;
        EXPECT_FALSE(single.unreadable()) << row.name;
    }
}

TEST(StanzaSkipperTest, BytesThatAreNoStanzaAreUnreadable) {
    const QByteArray rows[] = {
        "text<iq/>", "</iq>", "<!DOCTYPE x><iq/>", "<![CDATA[x]]><iq/>", "<?xml version='1.0'?><iq/>", "<>", "< iq/>",
    };
    for (const QByteArray& bytes : rows) {
        StanzaSkipper skipper;
        // A refusal is -1, which no offset can be.
        EXPECT_EQ(skipper.read(bytes.constData(), bytes.size()), -1) << bytes.constData();
        EXPECT_TRUE(skipper.unreadable()) << bytes.constData();
    }
}
