/*
 * Pins down a string-keyed record of QVariant values that remembers the order in which its keys
 * were first set. Overwriting keeps a key's place, while removal forgets it. Setters take the
 * value first and the key second.
 */
#include <gtest/gtest.h>

#include "model/OrderedDictionary.h"

namespace {
QStringList keysOf(const OrderedDictionary& record) {
    return record.allKeys();
}
} // namespace

TEST(OrderedDictionary, NewRecordIsEmpty) {
    OrderedDictionary record;
    EXPECT_EQ(record.count(), 0);
    EXPECT_TRUE(record.allKeys().isEmpty());
    // An absent key reads as an invalid QVariant, not as an error.
    EXPECT_FALSE(record.objectForKey(QStringLiteral("missing")).isValid());
}

TEST(OrderedDictionary, SettingAPresentKeyKeepsItsPlaceAndTakesTheNewValue) {
    OrderedDictionary record;
    // The keys go in as b, a, so a container sorted by key would fail the order check.
    record.setObjectForKey(1, QStringLiteral("b"));
    record.setObjectForKey(2, QStringLiteral("a"));
    // Replaces 1 by 3 under "b" without a third entry, leaving b, a.
    record.setObjectForKey(3, QStringLiteral("b"));
    EXPECT_EQ(keysOf(record), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(record.objectForKey(QStringLiteral("b")).toInt(), 3);
    EXPECT_EQ(record.count(), 2);
}

TEST(OrderedDictionary, RemovingAndSettingAgainMovesTheKeyToTheEnd) {
    OrderedDictionary record;
    record.setObjectForKey(1, QStringLiteral("b"));
    record.setObjectForKey(2, QStringLiteral("a"));
    record.removeObjectForKey(QStringLiteral("b"));
    // "b" lost its place when it was removed, so it now comes after "a".
    record.setObjectForKey(4, QStringLiteral("b"));
    EXPECT_EQ(keysOf(record), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(OrderedDictionary, WritingNoneRemovesTheEntryAndItsPlace) {
    OrderedDictionary record;
    record.setObjectForKey(QStringLiteral("x"), QStringLiteral("a"));
    record.setObjectForKey(QStringLiteral("y"), QStringLiteral("b"));
    // An invalid QVariant is never stored: writing one acts as a removal, so the key is gone and
    // not merely empty.
    record.setObjectForKey(QVariant(), QStringLiteral("a"));
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(keysOf(record), QStringList{QStringLiteral("b")});
    EXPECT_FALSE(record.containsKey(QStringLiteral("a")));
}

TEST(OrderedDictionary, RemovingAnAbsentKeyChangesNothing) {
    OrderedDictionary record;
    record.setObjectForKey(1, QStringLiteral("a"));
    record.removeObjectForKey(QStringLiteral("zzz"));
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(keysOf(record), QStringList{QStringLiteral("a")});
}

TEST(OrderedDictionary, ValueAtIndexFollowsFirstSetOrder) {
    OrderedDictionary record;
    record.setObjectForKey(QStringLiteral("abc"), QStringLiteral("device_identifier"));
    record.setObjectForKey(QStringLiteral("Lamp"), QStringLiteral("device_name"));
    record.setObjectForKey(QStringLiteral("def"), QStringLiteral("device_identifier"));
    // The third write changed the value at index 0 from "abc" to "def"; the name stays at index 1.
    EXPECT_EQ(record.valueAtIndex(0).toString(), QStringLiteral("def"));
    EXPECT_EQ(record.valueAtIndex(1).toString(), QStringLiteral("Lamp"));
}
