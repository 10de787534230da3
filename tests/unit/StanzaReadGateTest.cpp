#include <cstring>

#include <QIODevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "link/StanzaReadGate.h"
#include "support/ArrivingDevice.h"

namespace {
// Feeds `stream` in pieces cut at `cuts` and returns the offsets at which the reader ran, with
// what it read each time (as QXmpp does: readAll()).
struct Releases {
    QList<int> offsets;
    QByteArray read;
};
Releases feed(const QByteArray& stream, const QList<int>& cuts) {
    ArrivingDevice device;
    Releases releases;
    int arrived = 0;
    StanzaReadGate gate(&device, [&] {
        releases.read += device.readAll();
        releases.offsets.append(arrived);
    });
    int from = 0;
    for (int cut : cuts) {
        arrived = cut;
        device.arrive(stream.mid(from, cut - from));
        from = cut;
    }
    arrived = stream.size();
    device.arrive(stream.mid(from));
    return releases;
}

// A stream as the service sends it, with '|' where everything before ends between stanzas.
struct StreamCase {
    const char* name;
    QByteArray marked;

    QByteArray bytes() const { return QByteArray(marked).replace('|', QByteArray()); }
    QList<int> boundaries() const {
        QList<int> offsets;
        int removed = 0;
        for (int i = 0; i < marked.size(); ++i)
            if (marked.at(i) == '|')
                offsets.append(i - removed++);
        return offsets;
    }
};

const QByteArray header = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                          "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='velmo.test' "
                          "version='1.0'>|";

const StreamCase streamCases[] = {
    {"header and features", header + "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'>"
                                     "<required/></starttls></stream:features>|"},
    {"header without declaration",
     "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>|<a/>|"},
    {"several stanzas", header + "<iq type='result' id='1'/>|<message><body>hi</body></message>|"
                                 "<presence from='a@b/c'><show>away</show></presence>|"},
    {"quoted '>' and '/>' in attributes", header + "<iq a='x>y' b=\"/iq>\" c='/>'><q v=\"a>b\"/></iq>|"},
    {"CDATA holding markup", header + "<message><body><![CDATA[</message> <x> ]] > ]]></body></message>|"},
    {"comments inside and between", header + "<iq><!-- </iq> --></iq>|<!-- <iq> -->|<iq/>|"},
    {"multi-byte UTF-8", header + "<d n='K\xc3\xbc"
                                  "che \xe2\x98\x83'>\xf0\x9f\x98\x80 Wohnzimmer</d>|"},
    {"whitespace keepalives", header + " | |\n|<iq/>|\r|\n|\t|<iq/>|"},
    {"stream close", header + "<iq/>|</stream:stream>|"},
    {"entities", header + "<d n='a &amp; b &#x263A; &lt;'>&gt;&#65;</d>|"},
    {"restart after TLS or authentication",
     header + "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>|" + header + "<stream:features/>|"},
    {"restart without a declaration",
     header + "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>|"
              "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>|"
              "<stream:features/>|</stream:stream>|"},
};
} // namespace

// Byte by byte, the reader runs exactly where a stanza (or the header, or a keepalive) ends.
TEST(StanzaReadGateTest, ReleasesExactlyBetweenStanzasByteByByte) {
    for (const auto& row : streamCases) {
        const QByteArray bytes = row.bytes();
        QList<int> cuts;
        for (int i = 1; i < bytes.size(); ++i)
            cuts.append(i);
        const Releases releases = feed(bytes, cuts);
        EXPECT_EQ(releases.offsets, row.boundaries()) << row.name;
        EXPECT_EQ(releases.read, bytes) << row.name;
    }
}

// Two reads split at every byte: the first releases only when it ends between stanzas, and
// the second always releases the rest (every case ends between stanzas).
TEST(StanzaReadGateTest, StanzaSplitAcrossTwoReadsAtEveryByte) {
    for (const auto& row : streamCases) {
        const QByteArray bytes = row.bytes();
        const QList<int> boundaries = row.boundaries();
        for (int cut = 1; cut < bytes.size(); ++cut) {
            const Releases releases = feed(bytes, {cut});
            QList<int> expected;
            if (boundaries.contains(cut))
                expected.append(cut);
            expected.append(bytes.size());
            ASSERT_EQ(releases.offsets, expected) << row.name << " cut at " << cut;
            ASSERT_EQ(releases.read, bytes) << row.name << " cut at " << cut;
        }
    }
}

// Bytes that are no XMPP stream (no stream header, text or markup between stanzas, a second XML
// declaration) never reach the reader: the gate refuses them once, and what comes after is
// dropped unread. Byte by byte and in one read alike.
TEST(StanzaReadGateTest, BytesThatAreNoStreamAreRefusedAndNothingMoreIsRead) {
    const QByteArray opened = QByteArray(header).replace('|', QByteArray());
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray readBefore; // what the reader may have read before the unreadable part
    } rows[] = {
        {"no stream header",
         "<iq>K\xc3\xbc"
         "che</iq><iq>\xe2\x98\x83</iq>",
         ""},
        {"an end tag with nothing open", opened + "<iq/></x><iq/>", opened + "<iq/>"},
        {"a stanza, then text",
         opened + "<iq></x>K\xc3\xbc"
                  "che \xf0\x9f\x98\x80",
         opened},
        {"a second declaration between stanzas", opened + "<iq/><?xml version='1.0'?><iq/>", opened + "<iq/>"},
        {"text between stanzas", opened + "<iq/>4aaaa<iq/>", opened + "<iq/>"},
        {"a CDATA section between stanzas", opened + "<iq/><![CDATA[<iq/>]]><iq/>", opened + "<iq/>"},
        {"a document type between stanzas", opened + "<iq/><!DOCTYPE x><iq/>", opened + "<iq/>"},
    };
    for (const auto& row : rows) {
        for (const int step : {1, 1 << 20}) {
            SCOPED_TRACE(std::string(row.name) + (step == 1 ? ", byte by byte" : ", in one read"));
            ArrivingDevice device;
            QByteArray read;
            QStringList refusals;
            StanzaReadGate gate(&device, [&] { read += device.readAll(); });
            QObject::connect(&gate, &StanzaReadGate::stanzaRefused, [&](const QString& what) { refusals << what; });
            for (int at = 0; at < row.bytes.size(); at += step)
                device.arrive(row.bytes.mid(at, step));
            device.arrive("<iq id='after'/>");
            EXPECT_TRUE(gate.refused());
            EXPECT_EQ(refusals, QStringList{QStringLiteral("bytes that are not a readable XMPP stream")});
            EXPECT_TRUE(row.readBefore.startsWith(read)) << read.left(200).constData();
            EXPECT_EQ(device.bytesAvailable(), 0) << "the refused bytes are not kept";
        }
    }
}

namespace {
const QByteArray skipStandIn = "<iq type='result' id='stand-in'/>";
const QByteArray longName = QByteArray("x").repeated(60000);
const QByteArray middleDot = "a\xc2\xb7"
                             "b";         // XML allows it in a name, Qt's DOM does not
const QByteArray endOfAyah = "a\xdb\x9d"; // U+06DD likewise
const QByteArray leadingDot = "\xc2\xb7"
                              "b"; // a name libxml2 itself refuses
QByteArray nested(int levels) {
    return QByteArray("<e>").repeated(levels) + QByteArray("</e>").repeated(levels);
}
QByteArray strangers(const QByteArray& inside) {
    return "<message from='stranger@velmo.test/x' to='phone@velmo.test/p'>" + inside + "</message>";
}

// A gate that leaves stand-ins, with what its reader read and how many stanzas it passed over.
struct PassingGate {
    ArrivingDevice device;
    QByteArray read;
    int skipped = 0;
    StanzaReadGate gate{&device, [this] { read += device.readAll(); }};
    PassingGate() {
        gate.setStandIn(skipStandIn);
        QObject::connect(&gate, &StanzaReadGate::stanzaSkipped, [this] { ++skipped; });
    }
};
} // namespace

// A stanza the service delivered whole but that the phone will not read is passed over: the
// reader gets a stand-in in its place (so stream management counts it as handled), the gate
// names its sender once, and the stanzas after it are read as usual. Byte by byte and in one
// read alike.
TEST(StanzaReadGateTest, UnreadableStanzasArePassedOverAndTheStreamGoesOn) {
    const QByteArray opened = QByteArray(header).replace('|', QByteArray());
    const struct {
        const char* name;
        QByteArray stanza;
        QString why;
    } rows[] = {
        {"an element name longer than libxml2 reads", strangers("<" + longName + "/>"),
         "a stanza the phone's XML reader cannot follow"},
        {"an attribute name longer than libxml2 reads", "<message from='stranger@velmo.test/x' " + longName + "='1'/>",
         "a stanza the phone's XML reader cannot follow"},
        {"nesting 25,000 deep", strangers(nested(25000)), "a stanza nested more than 128 elements deep"},
        {"nesting past libxml2's own limit", strangers(nested(300)), "a stanza nested more than 128 elements deep"},
        {"an element name with U+00B7", strangers("<" + middleDot + ">hi</" + middleDot + ">"),
         "a name the phone's XML reader refuses"},
        {"an element name with U+06DD", strangers("<" + endOfAyah + "/>"), "a name the phone's XML reader refuses"},
        {"an attribute name with U+00B7", strangers("<body " + middleDot + "='1'>hi</body>"),
         "a name the phone's XML reader refuses"},
        {"a prefix with U+00B7", strangers("<" + middleDot + ":x xmlns:" + middleDot + "='urn:x'/>"),
         "a name the phone's XML reader refuses"},
        {"a name libxml2 refuses", strangers("<" + leadingDot + "/>"), "a stanza the phone's XML reader cannot follow"},
        {"end tags that do not match", strangers("<a><b></a></b>"), "a stanza the phone's XML reader cannot follow"},
        {"quotes, comments and CDATA around the refused name",
         strangers("<body a='/message>' b=\"/>\"><!-- </message> --><![CDATA[</message>]]></body><" + middleDot + "/>"),
         "a name the phone's XML reader refuses"},
    };
    const QByteArray after = "<iq id='after'/>";
    for (const auto& row : rows) {
        for (const int step : {1, 7, 1 << 20}) {
            SCOPED_TRACE(std::string(row.name) + ", in reads of " + std::to_string(step));
            ArrivingDevice device;
            QByteArray read;
            QStringList refusals;
            QList<QPair<QString, QByteArray>> skipped;
            StanzaReadGate gate(&device, [&] { read += device.readAll(); });
            gate.setStandIn(skipStandIn);
            QObject::connect(&gate, &StanzaReadGate::stanzaRefused, [&](const QString& what) { refusals << what; });
            QObject::connect(&gate, &StanzaReadGate::stanzaSkipped, [&](const QString& what, const QByteArray& from) {
                skipped.append({what, from});
            });
            const QByteArray bytes = opened + "<iq/>" + row.stanza + after;
            for (int at = 0; at < bytes.size(); at += step)
                device.arrive(bytes.mid(at, step));
            EXPECT_FALSE(gate.refused());
            EXPECT_EQ(refusals, QStringList{});
            EXPECT_EQ(read, opened + "<iq/>" + skipStandIn + after);
            ASSERT_EQ(skipped.size(), 1);
            EXPECT_EQ(skipped[0].first, row.why);
            if (row.why != QStringLiteral("a stanza the phone's XML reader cannot follow"))
                EXPECT_EQ(skipped[0].second, "stranger@velmo.test/x");
            EXPECT_EQ(device.bytesAvailable(), 0);
        }
    }
}

// Passing over works the same wherever the stanza stands: first in a read, behind stanzas for
// the reader, or with the next stanza cut in two.
TEST(StanzaReadGateTest, PassedOverStanzasKeepTheStreamInOrder) {
    const QByteArray opened = QByteArray(header).replace('|', QByteArray());
    const QByteArray hostile = strangers("<" + middleDot + "/>");
    const QByteArray a = "<iq id='a'/>", b = "<message id='b'><body>x</body></message>";
    const QByteArray bytes = opened + a + hostile + "\n" + b + hostile + hostile + a;
    const QByteArray expected = opened + a + skipStandIn + "\n" + b + skipStandIn + skipStandIn + a;
    for (int cut = 1; cut < bytes.size(); ++cut) {
        PassingGate passing;
        passing.device.arrive(bytes.left(cut));
        passing.device.arrive(bytes.mid(cut));
        ASSERT_EQ(passing.read, expected) << "cut at " << cut;
        ASSERT_EQ(passing.skipped, 3) << "cut at " << cut;
    }
}

namespace {
// What reached whom, in order: "claimed:" bytes the gate took out, "read:" what the reader read.
QList<QByteArray> feedClaiming(const QList<QByteArray>& reads, QList<StanzaBoundaryScanner::Stanza>* heads = nullptr) {
    ArrivingDevice device;
    QList<QByteArray> log;
    StanzaReadGate gate(&device, [&] { log << QByteArray("read:") + device.readAll(); });
    gate.setClaim(
        [&](const StanzaBoundaryScanner::Stanza& stanza) {
            if (heads)
                heads->append(stanza);
            return stanza.name == "iq" && stanza.from.endsWith("/site");
        },
        [&](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza&) { log << QByteArray("claimed:") + bytes; });
    for (const QByteArray& read : reads)
        device.arrive(read);
    return log;
}

const QByteArray headerBytes = StreamCase{"", header}.bytes();
const QByteArray report = "<iq type='set' from='home@velmo.test/site' id='r1'><photos camera='c'/></iq>";
const QByteArray message = "<message from='a@velmo.test/x'><body>hi</body></message>";
const QByteArray rosterPush = "<iq type='set' from='home@velmo.test/site'><query xmlns='jabber:iq:roster'/></iq>";
} // namespace

// Claimed stanzas leave the device at the gate; the rest reaches the reader, all in stream order.
TEST(StanzaReadGateTest, ClaimedStanzasSkipTheReaderInStreamOrder) {
    const struct {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> expected;
    } rows[] = {
        {"one stanza a read",
         {headerBytes, report, message, " ", report},
         {"read:" + headerBytes, "claimed:" + report, "read:" + message, "read: ", "claimed:" + report}},
        {"claimed first, then one for the reader with one behind it",
         {headerBytes, report + message + report},
         {"read:" + headerBytes, "claimed:" + report, "read:" + message + report}},
        {"two claimed in one read, whitespace between",
         {headerBytes, report + "\n" + report},
         {"read:" + headerBytes, "claimed:" + report, "claimed:\n" + report}},
        {"a claimed stanza split across reads",
         {headerBytes, report.left(30), report.mid(30) + message.left(5), message.mid(5)},
         {"read:" + headerBytes, "claimed:" + report, "read:" + message}},
        {"the header in front keeps the read whole", {headerBytes + report}, {"read:" + headerBytes + report}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(feedClaiming(row.reads), row.expected) << row.name;
}

// Claiming every stanza, byte by byte and in two reads cut anywhere: no byte is lost, doubled
// or reordered between what the gate takes and what the reader reads.
TEST(StanzaReadGateTest, ClaimingKeepsEveryByteInOrder) {
    for (const auto& row : streamCases) {
        const QByteArray bytes = row.bytes();
        QList<QList<QByteArray>> splits;
        QList<QByteArray> single;
        for (char byte : bytes)
            single.append(QByteArray(1, byte));
        splits.append(single);
        for (int cut = 1; cut < bytes.size(); ++cut)
            splits.append({bytes.left(cut), bytes.mid(cut)});
        for (const auto& reads : splits) {
            ArrivingDevice device;
            QByteArray seen;
            StanzaReadGate gate(&device, [&] { seen += device.readAll(); });
            gate.setClaim([](const StanzaBoundaryScanner::Stanza&) { return true; },
                          [&](const QByteArray& stanza, const StanzaBoundaryScanner::Stanza&) { seen += stanza; });
            for (const QByteArray& read : reads)
                device.arrive(read);
            ASSERT_EQ(seen, bytes) << row.name << " in " << reads.size() << " reads";
        }
    }
}

TEST(StanzaReadGateTest, ClaimSeesTheStanzasHead) {
    QList<StanzaBoundaryScanner::Stanza> heads;
    feedClaiming({headerBytes, report, rosterPush, message}, &heads);
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(heads[0].name, "iq");
    EXPECT_EQ(heads[0].namespaceUri, "jabber:client");
    EXPECT_EQ(heads[0].from, "home@velmo.test/site");
    EXPECT_EQ(heads[0].type, "set");
    EXPECT_EQ(heads[0].id, "r1");
    EXPECT_EQ(heads[0].payloadNamespace, "jabber:client");
    EXPECT_EQ(heads[1].payloadNamespace, "jabber:iq:roster");
    EXPECT_EQ(heads[1].id, "");
    EXPECT_EQ(heads[2].name, "message");
}

// The head's attributes are the values, not their spelling in the stream: a site whose resource is
// "Home & Garden" is routed to that resource.
TEST(StanzaReadGateTest, ClaimSeesTheSenderDecoded) {
    const struct {
        QByteArray written;
        QByteArray meant;
    } rows[] = {
        {"home@velmo.test/Home &#38; Garden", "home@velmo.test/Home & Garden"},
        {"home@velmo.test/Home &amp; Garden", "home@velmo.test/Home & Garden"},
        {"home@velmo.test/&lt;site&gt; &apos;1&apos; &quot;x&quot;", "home@velmo.test/<site> '1' \"x\""},
        {"home@velmo.test/K&#xFC;che &#x263A;", "home@velmo.test/K\xc3\xbc"
                                                "che \xe2\x98\xba"},
        {"home@velmo.test/site", "home@velmo.test/site"},
    };
    for (const auto& row : rows) {
        QList<StanzaBoundaryScanner::Stanza> heads;
        feedClaiming({headerBytes, "<iq type='set' id='r&amp;1' from='" + row.written + "'><es/></iq>"}, &heads);
        ASSERT_EQ(heads.size(), 1) << row.written.constData();
        EXPECT_EQ(heads[0].from, row.meant);
        EXPECT_EQ(heads[0].id, "r&1");
    }
}

// A burst of stanzas to pass over in one read (a stranger's flood, delivered at once after the
// phone was busy): each leaves its stand-in, in order among the stanzas the reader reads, and
// nothing of them is held once the read is done.
TEST(StanzaReadGateTest, AFloodOfStanzasToPassOverInOneRead) {
    const QByteArray opened = QByteArray(header).replace('|', QByteArray());
    const QByteArray hostile = strangers("<" + middleDot + "/>");
    const QByteArray deep = strangers(nested(300));
    const QByteArray readable = "<iq id='r'/>";
    QByteArray burst, expected;
    for (int i = 0; i < 2000; ++i) {
        burst += (i % 2 ? hostile : deep) + (i % 100 == 0 ? readable : QByteArray());
        expected += skipStandIn + (i % 100 == 0 ? readable : QByteArray());
    }
    PassingGate passing;
    passing.device.arrive(opened);
    passing.device.arrive(burst + "<iq id='after'/>");
    EXPECT_FALSE(passing.gate.refused());
    EXPECT_EQ(passing.skipped, 2000);
    EXPECT_EQ(passing.read, opened + expected + "<iq id='after'/>");
    EXPECT_EQ(passing.device.bytesAvailable(), 0);
}

// A stanza may grow up to the gate's limit; one that grows past it is passed over from then on
// as it arrives (the device never holds much more than the limit of it), and the stream goes on
// behind it. One that came whole in a single read is passed over all the same.
TEST(StanzaReadGateTest, StanzaPastTheLimitIsPassedOverAsItArrives) {
    const QByteArray open = "<message from='big@velmo.test/x'><body>";
    const QByteArray start = QByteArray(header).replace('|', QByteArray()) + "<iq/>" + open;
    const QByteArray end = "</body></message>";
    const int bodyAtLimit = 1024 - int(open.size() + end.size());
    const struct {
        const char* name;
        int bodyBytes;
        int readSize;
        bool skipped;
    } rows[] = {
        {"well under the limit", 100, 300, false},
        {"exactly at the limit", bodyAtLimit, 300, false},
        {"one byte over the limit", bodyAtLimit + 1, 300, true},
        {"far over the limit", 64 * 1024, 300, true},
        {"far over the limit, in one read", 64 * 1024, 1 << 20, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ArrivingDevice device;
        QByteArray read;
        QStringList skipped;
        qint64 mostHeld = 0;
        StanzaReadGate gate(&device, [&] { read += device.readAll(); });
        gate.setMaximumStanzaSize(1024);
        gate.setStandIn(skipStandIn);
        QObject::connect(&gate, &StanzaReadGate::stanzaSkipped, [&](const QString& what, const QByteArray& from) {
            skipped << what;
            EXPECT_EQ(from, "big@velmo.test/x");
        });
        device.arrive(start);
        const QByteArray stanza = open + QByteArray(row.bodyBytes, 'x') + end;
        const QByteArray rest = stanza.mid(open.size()) + "<iq id='after'/>";
        for (int at = 0; at < rest.size(); at += row.readSize) {
            device.arrive(rest.mid(at, row.readSize));
            mostHeld = qMax(mostHeld, device.bytesAvailable());
        }
        EXPECT_FALSE(gate.refused());
        EXPECT_EQ(skipped.size(), row.skipped ? 1 : 0);
        if (row.skipped) {
            EXPECT_TRUE(skipped.value(0).startsWith(QStringLiteral("a stanza of more than 1024 bytes")));
            EXPECT_FALSE(read.contains("<message"));
            EXPECT_TRUE(read.endsWith("<iq/>" + skipStandIn + "<iq id='after'/>"));
            if (row.readSize < 1024)
                EXPECT_LE(mostHeld, 1024 + row.readSize) << "the stanza is not held";
        } else {
            EXPECT_TRUE(read.endsWith(stanza + "<iq id='after'/>"));
        }
        EXPECT_EQ(device.bytesAvailable(), 0);
    }
}

// Elements nested deeper than the scanner follows make the stanza one to pass over; a deep but
// sane stanza passes.
TEST(StanzaReadGateTest, StanzaNestedTooDeepIsPassedOver) {
    const struct {
        int levels; // elements inside the iq
        bool skipped;
    } rows[] = {{10, false},
                {StanzaBoundaryScanner::maximumDepth - 2, false},
                {StanzaBoundaryScanner::maximumDepth - 1, true},
                {10000, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.levels);
        ArrivingDevice device;
        QByteArray read;
        QStringList skipped;
        StanzaReadGate gate(&device, [&] { read += device.readAll(); });
        QObject::connect(&gate, &StanzaReadGate::stanzaSkipped, [&](const QString& what) { skipped << what; });
        device.arrive(QByteArray(header).replace('|', QByteArray()));
        const QByteArray stanza = "<iq>" + nested(row.levels) + "</iq>";
        device.arrive(stanza);
        device.arrive("<iq id='after'/>");
        EXPECT_FALSE(gate.refused());
        EXPECT_EQ(skipped, row.skipped ? QStringList{QStringLiteral("a stanza nested more than 128 elements deep")}
                                       : QStringList{});
        EXPECT_EQ(read.contains(stanza), !row.skipped);
        EXPECT_TRUE(read.endsWith("<iq id='after'/>"));
    }
}

// Over a real socket: a stanza written in two parts, cut inside a character, reaches the
// reader once, whole.
TEST(StanzaReadGateTest, RealSocketStanzaReachesTheReaderWhole) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(client.waitForConnected(5000));

    QList<QString> reads;
    StanzaReadGate gate(&client, [&] { reads.append(QString::fromUtf8(client.readAll())); });

    const QByteArray head = StreamCase{"", header}.bytes();
    peer->write(head);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, 5000));

    const QByteArray stanza = QStringLiteral("<d n='Küche ☃ 😀'/>").toUtf8();
    const QByteArray first = stanza.left(stanza.indexOf("\xe2\x98\x83") + 1); // ends inside ☃
    peer->write(first);
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= first.size(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.size(), 1) << "held until the stanza is complete";

    peer->write(stanza.mid(first.size()));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 2; }, 5000));
    EXPECT_EQ(reads.at(1), QStringLiteral("<d n='Küche ☃ 😀'/>"));
}

namespace {
const QByteArray standIn = "<iq type='result' id='stand-in'/>";
const QByteArray unreadable = "<message from='a@velmo.test/x'><a\xc2\xb7"
                              "b/></message>";

// As feedClaiming, with each claimed stanza leaving `standIn` in its place.
QList<QByteArray> feedClaimingWithStandIns(const QList<QByteArray>& reads) {
    ArrivingDevice device;
    QList<QByteArray> log;
    StanzaReadGate gate(&device, [&] { log << QByteArray("read:") + device.readAll(); });
    gate.setStandIn(standIn);
    gate.setClaim(
        [&](const StanzaBoundaryScanner::Stanza& stanza) { return stanza.from.endsWith("/site"); },
        [&](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza&) { log << QByteArray("claimed:") + bytes; });
    for (const QByteArray& read : reads)
        device.arrive(read);
    return log;
}
} // namespace

// A reader that counts stanzas reads a stand-in for each claimed one, at its place in the
// stream and in the same readyRead; a stanza still arriving behind it waits for its end.
TEST(StanzaReadGateTest, ClaimedStanzasLeaveStandInsForTheReader) {
    const QByteArray partial = message.left(12);
    const struct {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> expected;
    } rows[] = {
        {"one claimed", {headerBytes, report}, {"read:" + headerBytes, "claimed:" + report, "read:" + standIn}},
        {"claimed, then one for the reader and a claimable one behind it",
         {headerBytes, report + message + report},
         {"read:" + headerBytes, "claimed:" + report, "read:" + standIn + message + report}},
        {"two claimed, then a stanza still arriving",
         {headerBytes, report + report + partial, message.mid(partial.size())},
         {"read:" + headerBytes, "claimed:" + report, "claimed:" + report, "read:" + standIn + standIn,
          "read:" + message}},
        {"a claimed stanza split across reads, a stanza still arriving behind it",
         {headerBytes, report.left(30), report.mid(30) + partial, message.mid(partial.size()) + report},
         {"read:" + headerBytes, "claimed:" + report, "read:" + standIn, "read:" + message + report}},
        {"a stanza passed over between one for the reader and a claimable one",
         {headerBytes, message + unreadable + report},
         {"read:" + headerBytes, "read:" + message + standIn + report}},
        {"a stanza passed over, then a claimed one",
         {headerBytes, unreadable + report},
         {"read:" + headerBytes, "claimed:" + report, "read:" + standIn + standIn}},
        {"a stanza still arriving behind, then claimed in turn",
         {headerBytes, report + report.left(30), report.mid(30)},
         {"read:" + headerBytes, "claimed:" + report, "read:" + standIn, "claimed:" + report, "read:" + standIn}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(feedClaimingWithStandIns(row.reads), row.expected) << row.name;
}

// Claiming every stanza with stand-ins, byte by byte and in two reads cut anywhere: putting the
// claimed stanzas back in place of the stand-ins the reader read gives the stream, byte for
// byte, and the reader only ever reads whole stanzas.
TEST(StanzaReadGateTest, StandInsTakeTheClaimedStanzasPlaces) {
    for (const auto& row : streamCases) {
        const QByteArray bytes = row.bytes();
        const QList<int> boundaries = row.boundaries();
        QList<QList<QByteArray>> splits;
        QList<QByteArray> single;
        for (char byte : bytes)
            single.append(QByteArray(1, byte));
        splits.append(single);
        for (int cut = 1; cut < bytes.size(); ++cut)
            splits.append({bytes.left(cut), bytes.mid(cut)});
        for (const auto& reads : splits) {
            ArrivingDevice device;
            QList<QByteArray> claimed;
            QByteArray seen;
            int realBytesRead = 0;
            bool wholeStanzas = true;
            StanzaReadGate gate(&device, [&] {
                QByteArray read = device.readAll();
                // The reader's own bytes, with the claimed stanzas back in place of the stand-ins.
                while (read.startsWith(standIn)) {
                    seen += claimed.isEmpty() ? QByteArray("?") : claimed.takeFirst();
                    read.remove(0, standIn.size());
                }
                ASSERT_FALSE(read.contains(standIn)) << "stand-ins come first, before the rest";
                seen += read;
                realBytesRead += read.size();
                wholeStanzas = wholeStanzas && (read.isEmpty() || boundaries.contains(seen.size()));
            });
            gate.setStandIn(standIn);
            gate.setClaim([](const StanzaBoundaryScanner::Stanza&) { return true; },
                          [&](const QByteArray& stanza, const StanzaBoundaryScanner::Stanza&) { claimed << stanza; });
            for (const QByteArray& read : reads)
                device.arrive(read);
            ASSERT_TRUE(claimed.isEmpty()) << row.name << ": a claimed stanza without its stand-in read";
            ASSERT_EQ(seen, bytes) << row.name << " in " << reads.size() << " reads";
            ASSERT_TRUE(wholeStanzas) << row.name << " in " << reads.size() << " reads";
        }
    }
}

// Over a real socket (whose buffer the stand-in and the bytes set aside go back into): the
// stand-in is read at once, the stanza behind it when it is whole.
TEST(StanzaReadGateTest, RealSocketStandInIsReadBeforeTheStanzaBehindIt) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(client.waitForConnected(5000));

    QList<QByteArray> log;
    StanzaReadGate gate(&client, [&] { log << QByteArray("read:") + client.readAll(); });
    gate.setStandIn(standIn);
    gate.setClaim(
        [&](const StanzaBoundaryScanner::Stanza& stanza) { return stanza.from.endsWith("/site"); },
        [&](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza&) { log << QByteArray("claimed:") + bytes; });
    peer->write(headerBytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 1; }, 5000));

    const QByteArray big =
        QByteArray(report).replace("<photos camera='c'/>", "<photos camera='" + QByteArray(100000, 'c') + "'/>");
    peer->write(big + message.left(20));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 3; }, 5000));
    EXPECT_EQ(log.at(1), "claimed:" + big);
    EXPECT_EQ(log.at(2), "read:" + standIn);
    EXPECT_EQ(client.bytesAvailable(), 20) << "the stanza still arriving is back in the socket's buffer";

    peer->write(message.mid(20));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; }, 5000));
    EXPECT_EQ(log.at(3), "read:" + message);
}
