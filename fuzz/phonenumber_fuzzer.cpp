// Feeds arbitrary text (UTF-8) to PhoneNumberFormatter in every locale it knows and in one it does
// not. A formatted number only adds punctuation: its phone-pad characters are the dialled ones in
// their order, it is empty only for a number without any, and it ends on a dialled character. A
// locale without templates gives the text back as it came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "model/PhoneNumberFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const PhoneNumberFormatter formatter;
    const QString dialled = PhoneNumberFormatter::strip(text);
    for (const char* locale : {"us", "uk", "jp"}) {
        const QString formatted = formatter.formatWithLocale(text, QLatin1String(locale));
        if (PhoneNumberFormatter::strip(formatted) != dialled)
            std::abort();
        if (formatted.isEmpty() != dialled.isEmpty())
            std::abort();
        if (!formatted.isEmpty() && !PhoneNumberFormatter::canBeInputByPhonePad(formatted.back()))
            std::abort();
    }
    if (formatter.formatWithLocale(text, QStringLiteral("xx")) != text)
        std::abort();
    return 0;
}
