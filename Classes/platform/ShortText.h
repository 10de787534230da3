#pragma once

#include <QString>

// Cuts a text from outside (a name or identifier a site chose, a state it reported) to a length
// fit for a log line or a notification: at most `maximum` characters of it, never half of a
// surrogate pair, followed by "…" when something was cut.
class ShortText {
public:
    static QString cut(const QString& text, qsizetype maximum);
};
