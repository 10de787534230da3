#pragma once

#include <optional>

#include <QString>

// Stringprep of the three parts of an XMPP address (node, domain, resource) with libidn, as the
// service compares them. A part that the profile prohibits, or that is empty or longer than 1023
// bytes once prepared, gives no value.
class XmppAddressPreparation {
public:
    static std::optional<QString> node(const QString& text);
    static std::optional<QString> domain(const QString& text);
    static std::optional<QString> resource(const QString& text);
};
