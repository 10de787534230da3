/*
 * Checks that ShortText::cut leaves a text within the limit alone and otherwise shortens it and
 * adds an ellipsis, the limit being counted in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "platform/ShortText.h"

TEST(ShortTextTest, CutsLongTextsWithAnEllipsisAndNeverHalfACharacter) {
    const QString house = QString::fromUtf8("\xf0\x9f\x8f\xa0"); // one character, two UTF-16 units
    const struct {
        QString text;
        // The ellipsis is not counted. With 3, only half the house would fit behind "ab", so the
        // whole house goes; with 4 it stays.
        qsizetype maximum;
        QString expected;
    } cases[] = {
        {QStringLiteral("lamp-1"), 64, QStringLiteral("lamp-1")},
        {QStringLiteral("abcdef"), 6, QStringLiteral("abcdef")},
        {QStringLiteral("abcdefg"), 6, QStringLiteral("abcdef\u2026")},
        {QString(), 4, QString()},
        {QStringLiteral("ab") + house + QStringLiteral("cd"), 3, QStringLiteral("ab\u2026")},
        {QStringLiteral("ab") + house + QStringLiteral("cd"), 4,
         QStringLiteral("ab") + house + QStringLiteral("\u2026")},
        {QStringLiteral("abc"), 0, QStringLiteral("\u2026")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortText::cut(c.text, c.maximum), c.expected) << c.text.toStdString() << " " << c.maximum;
}
