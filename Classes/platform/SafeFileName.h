#pragma once

#include <QString>

// Turns a name that came from outside (a site's camera or photo identifier) into one file-name
// component that stays inside the folder it is joined to.
//
// An ordinary identifier is used exactly as it is (A17 stays A17, so its photo is A17.jpg). An
// identifier is ordinary when it is 1 to 200 bytes of UTF-8, does not start with "." (no ".",
// "..", or hidden file) or "~", and holds no "/", "\", control character (NUL included) or DEL.
// Any other identifier is encoded: "~" followed by its UTF-8 bytes in unpadded base64url, or, when
// that would be longer than 200 characters, "~~" followed by the hexadecimal SHA-256 of those bytes.
// Since ordinary identifiers never start with "~" and base64url has no "~", an encoded name never
// equals the name of another identifier.
class SafeFileName {
public:
    static constexpr int maximumLength = 200;

    static bool isOrdinary(const QString& identifier);
    static QString forIdentifier(const QString& identifier);
};
