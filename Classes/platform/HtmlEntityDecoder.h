#pragma once

#include <QString>

// Replaces HTML 4 named character entities ("&amp;", "&eacute;") and decimal and hexadecimal
// numeric references ("&#233;", "&#xE9;") by the characters they stand for. Anything that is
// not a known entity is left as written.
class HtmlEntityDecoder {
public:
    static QString decode(const QString& text);
};
