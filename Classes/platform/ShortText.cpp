/*
 * Trims by UTF-16 units, so a cut result can reach maximum + 1.
 */
#include "platform/ShortText.h"

QString ShortText::cut(const QString& text, qsizetype maximum) {
    if (text.size() <= maximum)
        return text;
    qsizetype kept = qMax<qsizetype>(maximum, 0);
    // With maximum 3, "ab" plus an emoji keeps "ab", as index 2 holds the emoji's first half.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}
