/*
 * Reads numbers out of texts and variants, with a defined result for unreadable input. real() and
 * whole() both let leadingNumber() cut out the numeric prefix and hand its bytes to
 * std::from_chars, which ignores the locale. realValue() and wholeValue() first sort a variant
 * into number, text or anything else. What cannot be read becomes 0, and whole-number results are
 * held within the range of int.
 */
#include "model/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <QByteArray>

namespace {
// The span of `text` holding the leading number: optional white space, an optional sign, digits
// with an optional fraction and (for reals) an optional exponent. Returned as Latin-1 bytes,
// without the white space; empty when there is no number.
QByteArray leadingNumber(QStringView text, bool allowFraction) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text[i].isSpace())
        ++i;
    QByteArray number;
    if (i < size && (text[i] == u'-' || text[i] == u'+')) {
        // A plus is skipped without being copied, because std::from_chars accepts only a minus in
        // front of a number.
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    // Only ASCII digits count, not those of other scripts, so the narrowing to char below loses
    // nothing.
    auto isDigit = [&](qsizetype at) { return at < size && text[at] >= u'0' && text[at] <= u'9'; };
    qsizetype digits = 0;
    while (isDigit(i)) {
        number += char(text[i].unicode());
        ++i;
        ++digits;
    }
    if (allowFraction && i < size && text[i] == u'.') {
        qsizetype fraction = 0;
        QByteArray part(".");
        qsizetype j = i + 1;
        while (isDigit(j)) {
            part += char(text[j].unicode());
            ++j;
            ++fraction;
        }
        // A point needs a digit on at least one side: "5." and ".5" are numbers, a lone "." is
        // not.
        if (fraction > 0 || digits > 0) {
            number += part;
            digits += fraction;
            i = j;
        }
    }
    if (digits == 0)
        return {};
    if (allowFraction && i < size && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray part("e");
        if (j < size && (text[j] == u'-' || text[j] == u'+')) {
            part += char(text[j].unicode());
            ++j;
        }
        // The exponent is taken only when digits follow it. In "12eV" the "e" is left out and the
        // result is 12; "1e+3" is copied whole and gives 1000.
        if (isDigit(j)) {
            while (isDigit(j)) {
                part += char(text[j].unicode());
                ++j;
            }
            number += part;
        }
    }
    return number;
}
} // namespace

double LeadingNumber::real(QStringView text) {
    const QByteArray number = leadingNumber(text, true);
    if (number.isEmpty())
        return 0;
    double value = 0;
    const char* begin = number.constData();
    const char* end = begin + number.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // std::from_chars leaves value untouched when the number is out of range, so the result has to
    // be chosen here.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large saturates to infinity, too small to zero, as strtod does.
        const bool negative = number.startsWith('-');
        const qsizetype exponent = number.indexOf('e');
        const bool tiny = exponent >= 0 && number.size() > exponent + 1 && number.at(int(exponent) + 1) == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -value : value;
    }
    return result.ec == std::errc() ? value : 0.0;
}

int LeadingNumber::whole(QStringView text) {
    const QByteArray number = leadingNumber(text, false);
    if (number.isEmpty())
        return 0;
    // Read wider than int so that the limits can be applied afterwards: "3000000000" fits here and
    // comes out as 2147483647. A text too long even for this type is saturated by its sign.
    long long value = 0;
    const char* begin = number.constData();
    const auto result = std::from_chars(begin, begin + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.startsWith('-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Goes by the stored type, not the content: the text "72" is not a number here, so the callers
// parse it, and neither is a bool, which they read as 0.
bool LeadingNumber::isNumber(const QVariant& value) {
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

double LeadingNumber::realValue(const QVariant& value) {
    if (isNumber(value))
        return value.toDouble();
    if (value.userType() == QMetaType::QString)
        return real(value.toString());
    return 0;
}

int LeadingNumber::wholeValue(const QVariant& value) {
    // The detour through double is exact for integers up to 2^53, and anything beyond the range of
    // int is saturated anyway.
    if (isNumber(value))
        return truncate(value.toDouble());
    if (value.userType() == QMetaType::QString)
        return whole(value.toString());
    return 0;
}

int LeadingNumber::truncate(double value) {
    // NaN goes first: its comparisons below would all be false and it would reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    // Compared as doubles before the cast, since casting a value outside the range of int is
    // undefined.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
