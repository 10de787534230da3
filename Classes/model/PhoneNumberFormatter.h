#pragma once

#include <QChar>
#include <QString>

// Writes a string of dialled characters in the conventional form of a country ("us", "uk", "jp"),
// both for display and while a number is being typed: a template may stop at the last digit used.
class PhoneNumberFormatter {
public:
    // "0" to "9", "*", "#" and "+".
    static bool canBeInputByPhonePad(QChar character);
    // Only the characters a phone pad can enter, in their order.
    static QString strip(const QString& text);
    // The number in the first template of the locale that uses all of its characters; the stripped
    // number when none does; the text unchanged for a locale without templates.
    QString formatWithLocale(const QString& text, const QString& locale) const;
    // A number as the screens show it: written the US way, as the phone line and the phones are.
    static QString shown(const QString& number);
};
