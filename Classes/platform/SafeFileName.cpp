/*
 * Checks whether an identifier can serve as a file name unchanged, and otherwise builds a
 * replacement from its UTF-8 bytes: encoded while that fits the limit, hashed beyond it.
 */
#include "platform/SafeFileName.h"

#include <QByteArray>
#include <QCryptographicHash>

bool SafeFileName::isOrdinary(const QString& identifier) {
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('.')) || identifier.startsWith(QLatin1Char('~')))
        return false;
    // The limit applies to bytes, not characters: 100 letters of two bytes each just reach 200.
    const QByteArray utf8 = identifier.toUtf8();
    // Unpaired surrogates would not survive the trip to a UTF-8 file name.
    if (utf8.size() > maximumLength || QString::fromUtf8(utf8) != identifier)
        return false;
    for (const QChar c : identifier) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\')
            return false;
    }
    return true;
}

QString SafeFileName::forIdentifier(const QString& identifier) {
    if (isOrdinary(identifier))
        return identifier;
    const QByteArray bytes = identifier.toUtf8();
    const QByteArray encoded = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The extra 1 is the leading "~". 149 bytes encode to 199 characters and just fit; 150 bytes
    // give 200 and fall through to the hash.
    if (encoded.size() + 1 <= maximumLength)
        return QLatin1Char('~') + QString::fromLatin1(encoded);
    return QStringLiteral("~~") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
