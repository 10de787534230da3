/*
 * Runs a table of phone numbers through the formatter, one locale and input per row, then checks
 * the character filter beneath it. As the rows show, a number is stripped of its punctuation and
 * laid out again by a template chosen by locale and by the digits. Without a fitting template the
 * stripped number comes back, and without templates for the locale the input itself does.
 */
#include <gtest/gtest.h>

#include <QString>

#include "model/PhoneNumberFormatter.h"

namespace {
struct FormatCase {
    // Compared as written, case included: "us" has templates, "US" has none.
    const char* locale;
    const char* input;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase; it makes a failing row readable.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.locale << " \"" << c.input << "\" -> \"" << c.expected << "\"";
}

// Partial numbers matter as much as full ones, since a template ends where the digits do: "12"
// gives "1 (2" and "03" gives "(03", without the closing bracket.
const FormatCase formatCases[] = {
    // United States
    {"us", "5551234", "555-1234"},
    {"us", "5551234567", "(555) 123-4567"},
    {"us", "15551234567", "1 (555) 123-4567"},
    {"us", "+15551234567", "+1 (555) 123-4567"},
    {"us", "01144123456", "011 44123456"},
    {"us", "555", "555"},
    {"us", "55512345", "(555) 123-45"},
    {"us", "12", "1 (2"},
    {"us", "1", "1"},
    {"us", "+", "+"},
    {"us", "(555) 123-4567", "(555) 123-4567"},
    {"us", "555.123.4567", "(555) 123-4567"},
    {"us", "", ""},
    // No template takes a "#" or "*" of the number, nor more than eleven digits: the stripped number.
    {"us", "#12", "#12"},
    {"us", "*69", "*69"},
    {"us", "555-123-4567-890", "5551234567890"},
    // United Kingdom
    {"uk", "02071234567", "0207 - 123 4567"},
    {"uk", "+442071234567", "+44 2071234567"},
    {"uk", "0033 1 23", "00 33123"},
    {"uk", "0161496000", "0161 - 496 000"},
    {"uk", "020", "020"},
    // Japan
    {"jp", "0312345678", "(03) 1234 5678"},
    {"jp", "031234567", "(03) 1234567"},
    {"jp", "+81312345678", "+81 312345678"},
    {"jp", "0011234", "001 1234"},
    {"jp", "03", "(03"},
    // Locales without templates give the text back untouched.
    {"fr", "555-1234", "555-1234"},
    {"US", "5551234", "5551234"},
    {"", "(555) 123", "(555) 123"},
};

class PhoneNumberFormatterFormat : public ::testing::TestWithParam<FormatCase> {};
} // namespace

TEST_P(PhoneNumberFormatterFormat, WritesTheNumberInTheLocalesForm) {
    const FormatCase& c = GetParam();
    PhoneNumberFormatter formatter;
    EXPECT_EQ(formatter.formatWithLocale(QString::fromUtf8(c.input), QString::fromUtf8(c.locale)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Examples, PhoneNumberFormatterFormat, ::testing::ValuesIn(formatCases));

TEST(PhoneNumberFormatterTest, PhonePadCharactersAreDigitsStarHashAndPlus) {
    const QString pad = QStringLiteral("0123456789*#+");
    for (const QChar c : pad)
        EXPECT_TRUE(PhoneNumberFormatter::canBeInputByPhonePad(c)) << c.toLatin1();
    // U+0663 is an Arabic-Indic digit, which QChar::isDigit accepts; the phone pad must take ASCII
    // digits only.
    const QString other = QStringLiteral(" ()-.,pw\u0663a");
    for (const QChar c : other)
        EXPECT_FALSE(PhoneNumberFormatter::canBeInputByPhonePad(c)) << c.unicode();
    EXPECT_EQ(PhoneNumberFormatter::strip(QStringLiteral("+1 (555) 12*3-#4 ext.")), QStringLiteral("+155512*3#4"));
}
