// Feeds arbitrary text (UTF-8) to HtmlEntityDecoder::decode. Besides not crashing, decoding must
// never grow a text (every reference is longer than what it stands for), and a text written
// with every character as a reference (named for the markup characters, decimal and hexadecimal
// for the rest) must decode back to itself exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QVector>

#include "platform/HtmlEntityDecoder.h"

namespace {
// Every character as a reference, except NUL (which no reference may produce) and a few left
// as they are, so that references meet plain text, "&" and ";" around them.
QString referenced(const QString& text) {
    QString written;
    int index = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        ++index;
        if (codePoint == '&')
            written += QLatin1String("&amp;");
        else if (codePoint == '<')
            written += QLatin1String("&lt;");
        else if (codePoint == 0 || (codePoint != ';' && index % 5 == 0))
            written += QString::fromUcs4(&codePoint, 1);
        else if (index % 2 == 0)
            written += QLatin1String("&#") + QString::number(uint(codePoint)) + QLatin1Char(';');
        else
            written += QLatin1String("&#x") + QString::number(uint(codePoint), 16) + QLatin1Char(';');
    }
    return written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QString decoded = HtmlEntityDecoder::decode(text);
    if (decoded.size() > text.size())
        std::abort();
    if (!text.contains(QLatin1Char('&')) && decoded != text)
        std::abort();
    if (HtmlEntityDecoder::decode(referenced(text)) != text)
        std::abort();
    return 0;
}
