/*
 * Runs one part of an XMPP address through a libidn stringprep profile, converting to UTF-8 and
 * back around the call. The three public methods differ only in the profile they name.
 */
#include "link/XmppAddressPreparation.h"

#include <cstdlib>
#include <memory>

#include <stringprep.h>

namespace {
constexpr qsizetype maximumPartBytes = 1023;

std::optional<QString> prepare(const QString& text, const char* profile) {
    const QByteArray utf8 = text.toUtf8();
    // libidn reads up to the first NUL, so "a", NUL, "b" would pass as "a".
    if (utf8.isEmpty() || utf8.contains('\0'))
        return std::nullopt;
    char* out = nullptr;
    const int result = stringprep_profile(utf8.constData(), &out, profile, Stringprep_profile_flags(0));
    // Owned before the result is tested, so the failure return frees it too.
    std::unique_ptr<char, decltype(&std::free)> owned(out, &std::free);
    if (result != STRINGPREP_OK || !out)
        return std::nullopt;
    const QByteArray prepared(out);
    if (prepared.isEmpty() || prepared.size() > maximumPartBytes)
        return std::nullopt;
    return QString::fromUtf8(prepared);
}
} // namespace

std::optional<QString> XmppAddressPreparation::node(const QString& text) {
    return prepare(text, "Nodeprep");
}

std::optional<QString> XmppAddressPreparation::domain(const QString& text) {
    return prepare(text, "Nameprep");
}

std::optional<QString> XmppAddressPreparation::resource(const QString& text) {
    return prepare(text, "Resourceprep");
}
