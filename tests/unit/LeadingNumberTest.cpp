/*
 * A table of texts is run through LeadingNumber's two readers, one giving a double and one an int,
 * and separate tests cover infinities, NaN and QVariant input. Text without a leading number gives
 * 0 rather than an error, so callers cannot tell it from a real zero.
 */
#include <limits>

#include <QDateTime>
#include <QVariant>

#include <gtest/gtest.h>

#include "model/LeadingNumber.h"

namespace {
struct NumberCase {
    const char* text;
    double real;
    // This is not always the truncated real value, because the whole reader stops at an exponent:
    // "1e3" gives 1000 and 1, "2E-1x" gives 0.2 and 2. Digits beyond the int range clamp to its
    // limits.
    int whole;
};

const NumberCase numberCases[] = {
    {"72", 72, 72},
    {"71.5", 71.5, 71},
    {"  -5.25 W", -5.25, -5},
    {"+8", 8, 8},
    {".5", 0.5, 0},
    {"191.25", 191.25, 191},
    {"1e3", 1000, 1},
    {"2E-1x", 0.2, 2},
    {"12abc", 12, 12},
    {"abc", 0, 0},
    {"", 0, 0},
    {"-", 0, 0},
    {".", 0, 0},
    {"e5", 0, 0},
    {"nan", 0, 0},
    {"inf", 0, 0},
    {"0x1F", 0, 0},
    {"99999999999999999999", 1e20, std::numeric_limits<int>::max()},
    {"-99999999999999999999", -1e20, std::numeric_limits<int>::min()},
    {"1e-999", 0, 1},
};

class LeadingNumberCases : public ::testing::TestWithParam<NumberCase> {};
} // namespace

TEST_P(LeadingNumberCases, ReadsTheLeadingNumber) {
    const NumberCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    EXPECT_DOUBLE_EQ(LeadingNumber::real(text), row.real) << row.text;
    EXPECT_EQ(LeadingNumber::whole(text), row.whole) << row.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumberCases, ::testing::ValuesIn(numberCases));

TEST(LeadingNumber, HugeExponentSaturatesToInfinity) {
    EXPECT_EQ(LeadingNumber::real(u"1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingNumber::real(u"-1e999"), -std::numeric_limits<double>::infinity());
    // Converting an infinity or NaN straight to int is undefined in C++, so truncate must handle
    // both itself.
    EXPECT_EQ(LeadingNumber::truncate(LeadingNumber::real(u"1e999")), std::numeric_limits<int>::max());
    EXPECT_EQ(LeadingNumber::truncate(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(LeadingNumber, VariantsUseNumbersUnchangedAndReadTexts) {
    EXPECT_DOUBLE_EQ(LeadingNumber::realValue(QVariant(191.25)), 191.25);
    EXPECT_DOUBLE_EQ(LeadingNumber::realValue(QVariant(7)), 7);
    EXPECT_DOUBLE_EQ(LeadingNumber::realValue(QVariant(QStringLiteral("68.5F"))), 68.5);
    EXPECT_DOUBLE_EQ(LeadingNumber::realValue(QVariant()), 0);
    // Qt can turn a date into text that starts with the year, so 0 shows that dates are not read
    // through their text.
    EXPECT_DOUBLE_EQ(LeadingNumber::realValue(QVariant(QDateTime::currentDateTime())), 0);
    EXPECT_EQ(LeadingNumber::wholeValue(QVariant(0.7)), 0);
    EXPECT_EQ(LeadingNumber::wholeValue(QVariant(-1.9)), -1);
    EXPECT_EQ(LeadingNumber::wholeValue(QVariant(QStringLiteral("255"))), 255);
}
