/*
 * Checks the preparation of the three parts of an XMPP address, and the rule that decides whether
 * an incoming IQ counts as coming from a site. Preparation returns an optional: the normalized
 * text, or no value when the part is not allowed. The IQ rule is checked with a table of senders
 * against one own address.
 */
#include <gtest/gtest.h>

#include "link/IncomingIqExtension.h"
#include "link/XmppAddressPreparation.h"

TEST(XmppAddressPreparationTest, PreparesEachPartWithItsProfile) {
    EXPECT_EQ(XmppAddressPreparation::node(QStringLiteral("Alice")), QStringLiteral("alice"));
    EXPECT_EQ(XmppAddressPreparation::node(QStringLiteral("J\u00dcRGEN")), QStringLiteral("j\u00fcrgen"));
    EXPECT_EQ(XmppAddressPreparation::domain(QStringLiteral("Velmo.Online")), QStringLiteral("velmo.online"));
    // Resources keep their case and the straight apostrophe.
    EXPECT_EQ(XmppAddressPreparation::resource(QStringLiteral("Alice's Phone")), QStringLiteral("Alice's Phone"));
    // Compatibility forms are folded (fullwidth A, ligature fi).
    EXPECT_EQ(XmppAddressPreparation::resource(QStringLiteral("\uff21\ufb01")), QStringLiteral("Afi"));

    // "@" and "/" separate the parts of an address, so a node that holds either would be split
    // elsewhere when the address is read again. An empty node is refused as well.
    EXPECT_FALSE(XmppAddressPreparation::node(QStringLiteral("a@b")).has_value());
    EXPECT_FALSE(XmppAddressPreparation::node(QStringLiteral("a/b")).has_value());
    EXPECT_FALSE(XmppAddressPreparation::node(QString()).has_value());
    EXPECT_FALSE(XmppAddressPreparation::resource(QStringLiteral("bad\u0007bell")).has_value());
    // XMPP allows 1023 bytes for one part; 1024 times "x" is one byte over.
    EXPECT_FALSE(XmppAddressPreparation::resource(QString(1024, QLatin1Char('x'))).has_value());
}

TEST(IncomingIqRuleTest, OnlySiteIqsFromOtherFullAddressesAreClaimed) {
    const QString own = QStringLiteral("alice@velmo.test/phone");
    // The rule receives the sender, the own address and the namespace. The type and id of a row
    // describe the stanza but are not passed on, so "set", "result" and "error" from the same site
    // address must give the same answer.
    const struct {
        const char* what;
        QString from;
        QString type;
        QString id;
        QString ns;
        bool claimed;
    } rows[] = {
        {"site report", QStringLiteral("home@velmo.test/site"), QStringLiteral("set"), QStringLiteral("s1"), QString(),
         true},
        {"site report as result", QStringLiteral("home@velmo.test/site"), QStringLiteral("result"),
         QStringLiteral("s2"), QString(), true},
        {"answer to a request of the link", QStringLiteral("home@velmo.test/site"), QStringLiteral("result"),
         QStringLiteral("velmo-1"), QString(), true},
        {"error for a request of the link", QStringLiteral("home@velmo.test/site"), QStringLiteral("error"),
         QStringLiteral("velmo-1"), QString(), true},
        {"bare sender", QStringLiteral("home@velmo.test"), QStringLiteral("set"), QStringLiteral("x"), QString(),
         false},
        {"service", QStringLiteral("velmo.test"), QStringLiteral("result"), QStringLiteral("bind"), QString(), false},
        {"no sender", QString(), QStringLiteral("result"), QStringLiteral("roster"), QString(), false},
        {"own address", own, QStringLiteral("get"), QStringLiteral("x"), QString(), false},
        {"roster push", QStringLiteral("alice@velmo.test/other"), QStringLiteral("set"), QStringLiteral("p"),
         QStringLiteral("jabber:iq:roster"), false},
        {"empty resource", QStringLiteral("home@velmo.test/"), QStringLiteral("set"), QStringLiteral("x"), QString(),
         false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the text of the row tells which one
    // failed.
    for (const auto& row : rows)
        EXPECT_EQ(IncomingIqExtension::isSiteIq(row.from, own, row.ns), row.claimed) << row.what;
}
