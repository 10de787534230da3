#include "model/PhoneNumberFormatter.h"

#include <QHash>
#include <QStringList>

namespace {
// "#" is one digit, "$" every remaining character, a phone-pad character must be matched as it is,
// anything else is written out and swallows an equal character of the number.
const QHash<QString, QStringList>& templatesByLocale() {
    static const QHash<QString, QStringList> templates{
        {QStringLiteral("us"),
         {QStringLiteral("+1 (###) ###-####"), QStringLiteral("1 (###) ###-####"), QStringLiteral("011 $"),
          QStringLiteral("###-####"), QStringLiteral("(###) ###-####")}},
        {QStringLiteral("uk"),
         {QStringLiteral("+44 ##########"), QStringLiteral("00 $"), QStringLiteral("0### - ### ####"),
          QStringLiteral("0## - #### ####"), QStringLiteral("0#### - ######")}},
        {QStringLiteral("jp"),
         {QStringLiteral("+81 ############"), QStringLiteral("001 $"), QStringLiteral("(0#) #######"),
          QStringLiteral("(0#) #### ####")}},
    };
    return templates;
}

bool isDecimalDigit(QChar character) {
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// Writes the digits into one template; false when the template fails or ends before every digit
// is used. A template may stop early: the result then ends at the last digit used.
bool applyTemplate(const QString& pattern, const QString& digits, QString* result) {
    const qsizetype n = digits.size();
    qsizetype i = 0;
    qsizetype j = 0;
    result->clear();
    while (i < n && j < pattern.size()) {
        const QChar t = pattern.at(j);
        const QChar c = digits.at(i);
        if (t == QLatin1Char('#')) {
            if (!isDecimalDigit(c))
                return false;
            result->append(c);
            ++i;
        } else if (t == QLatin1Char('$')) {
            result->append(c);
            ++i;
            continue; // "$" stays in place and takes every remaining character
        } else if (!PhoneNumberFormatter::canBeInputByPhonePad(t)) {
            result->append(t);
            if (c == t)
                ++i;
        } else {
            if (c != t)
                return false;
            result->append(c);
            ++i;
        }
        ++j;
    }
    return i == n;
}
} // namespace

bool PhoneNumberFormatter::canBeInputByPhonePad(QChar character) {
    return isDecimalDigit(character) || character == QLatin1Char('*') || character == QLatin1Char('#') ||
           character == QLatin1Char('+');
}

QString PhoneNumberFormatter::strip(const QString& text) {
    QString stripped;
    stripped.reserve(text.size());
    for (const QChar character : text) {
        if (canBeInputByPhonePad(character))
            stripped.append(character);
    }
    return stripped;
}

QString PhoneNumberFormatter::formatWithLocale(const QString& text, const QString& locale) const {
    const auto& table = templatesByLocale();
    const auto found = table.constFind(locale);
    if (found == table.cend())
        return text;

    const QString digits = strip(text);
    QString result;
    for (const QString& pattern : found.value()) {
        if (applyTemplate(pattern, digits, &result))
            return result.isEmpty() ? digits : result;
    }
    return digits;
}

QString PhoneNumberFormatter::shown(const QString& number) {
    return PhoneNumberFormatter().formatWithLocale(number, QStringLiteral("us"));
}
