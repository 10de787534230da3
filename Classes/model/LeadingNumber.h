#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// Reads numbers the way sites write them: the leading decimal number of a text, 0 when the text
// does not start with one ("72", " -5.5 W", "1e3"; "abc" and "" read as 0). Leading white space
// and a sign are accepted; whatever follows the number is ignored.
class LeadingNumber {
public:
    // The leading real number.
    static double real(QStringView text);
    // The leading whole number (digits only, no fraction), saturated to the range of int.
    static int whole(QStringView text);

    // A value that already is a number is used unchanged; a text is read with real(); anything
    // else, and an absent value, reads as 0.
    static double realValue(const QVariant& value);
    // The whole-number value: a number truncated toward zero, a text read with whole().
    static int wholeValue(const QVariant& value);

    // Truncation toward zero that never overflows: saturates to the range of int, NaN gives 0.
    static int truncate(double value);

    static bool isNumber(const QVariant& value);
};
