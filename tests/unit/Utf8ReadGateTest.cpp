/*
 * Checks that Utf8ReadGate holds back socket reads that end inside a UTF-8 character. The first
 * test covers the calculation of how many trailing bytes belong to an unfinished character. The
 * second sends a text over a local TCP connection in two parts, split inside a character, and
 * watches when the gate calls the reader.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "link/Utf8ReadGate.h"

TEST(Utf8ReadGateTest, IncompleteTailLength) {
    const struct {
        QByteArray bytes;
        int expected;
    } rows[] = {
        {"", 0},
        {"abc", 0},
        {"a\xc3", 1},                // first of two
        {"a\xc3\xa9", 0},            // é whole
        {"\xe2", 1},                 // first of three
        {"\xe2\x98", 2},             // two of three
        {"\xe2\x98\x83", 0},         // ☃ whole
        {"x\xf0\x9f\x98", 3},        // three of four
        {"x\xf0\x9f\x98\x80", 0},    // 😀 whole
        {"\x80\x80\x80\x80\x80", 0}, // stray continuation bytes: nothing to wait for
        {"a\xff", 0},                // not UTF-8
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utf8ReadGate::incompleteTailLength(row.bytes), row.expected)
            << row.bytes.toHex().constData();
}

TEST(Utf8ReadGateTest, ReadsReachTheReaderOnlyOnCharacterBoundaries) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(client.waitForConnected(5000));

    // The reader decodes every read on its own, as QXmpp does.
    QString received;
    int reads = 0;
    // The gate is set up before the peer writes, so it sees the first bytes arrive.
    Utf8ReadGate gate(&client, [&] {
        ++reads;
        received += QString::fromUtf8(client.readAll());
    });

    const QByteArray text = QStringLiteral("Küche ☃ 😀 Wohnzimmer").toUtf8();
    const qsizetype snowman = text.indexOf("\xe2\x98\x83");
    // The snowman takes three bytes, and just its first one, E2, goes out in this part.
    const QByteArray first = text.left(snowman + 1); // ends inside ☃
    peer->write(first);
    peer->flush();
    // Waits until the bytes are in the client's buffer. Without this, zero reads could simply mean
    // that nothing had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= first.size(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 0) << "held until the character is complete";

    peer->write(text.mid(first.size()));
    peer->flush();
    // The text has 21 UTF-16 units: 5 + 1 for "Küche ", 1 + 1 for the snowman, 2 + 1 for the
    // emoji, which is a surrogate pair, and 10 for "Wohnzimmer".
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 21; }, 5000));
    EXPECT_EQ(received, QStringLiteral("Küche ☃ 😀 Wohnzimmer"));
    // U+FFFD is what fromUtf8 puts in place of a broken sequence, so it would betray a split
    // character.
    EXPECT_FALSE(received.contains(QChar(0xFFFD)));
}
