#include "platform/HtmlEntityDecoder.h"

#include <libxml/HTMLparser.h>

namespace {
// Longest HTML 4 entity name is 8 characters ("thetasym"); numeric references stay short too.
constexpr int maxReferenceLength = 12;

bool isValidCodePoint(uint value) {
    return value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// The character(s) a reference between '&' and ';' stands for, or an empty text when unknown.
QString resolve(QStringView reference) {
    if (reference.startsWith(u'#')) {
        const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
        const QStringView digits = reference.mid(hex ? 2 : 1);
        if (digits.isEmpty())
            return {};
        bool ok = false;
        const uint value = digits.toString().toUInt(&ok, hex ? 16 : 10);
        if (!ok || !isValidCodePoint(value))
            return {};
        const char32_t codePoint = value;
        return QString::fromUcs4(&codePoint, 1);
    }
    const QByteArray name = reference.toLatin1();
    if (name.isEmpty() || reference.toString() != QLatin1String(name))
        return {};
    const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.constData()));
    if (!entity)
        return {};
    const char32_t codePoint = entity->value;
    return QString::fromUcs4(&codePoint, 1);
}
} // namespace

QString HtmlEntityDecoder::decode(const QString& text) {
    qsizetype ampersand = text.indexOf(u'&');
    if (ampersand < 0)
        return text;

    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (ampersand >= 0) {
        // The ";" is looked for only as far as a reference can reach, and never past the next
        // "&": a text of many "&"s and one late ";" stays linear.
        const QStringView view(text);
        const qsizetype end = qMin(view.size(), ampersand + 2 + maxReferenceLength);
        qsizetype semicolon = -1;
        for (qsizetype i = ampersand + 1; i < end && view[i] != u'&'; ++i) {
            if (view[i] == u';') {
                semicolon = i;
                break;
            }
        }
        const qsizetype length = semicolon - ampersand - 1;
        QString replacement;
        if (semicolon > ampersand + 1)
            replacement = resolve(QStringView(text).mid(ampersand + 1, length));
        if (replacement.isEmpty()) {
            ampersand = text.indexOf(u'&', ampersand + 1);
            continue;
        }
        result += QStringView(text).mid(copied, ampersand - copied);
        result += replacement;
        copied = semicolon + 1;
        ampersand = text.indexOf(u'&', copied);
    }
    result += QStringView(text).mid(copied);
    return result;
}
