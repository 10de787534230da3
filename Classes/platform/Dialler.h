#pragma once

#include <QString>
#include <QUrl>

// The phone's dialler: whether this phone can place calls at all, and handing a number to it.
class Dialler {
public:
    // Only a phone places calls: its model name contains "iPhone" (a handheld without a telephone
    // part, or a desktop, does not).
    static bool canPlaceCalls();
    // The "tel:" address of a number, as written (RFC 3966); characters a URL cannot carry as they
    // are ("#", spaces) are percent-encoded.
    static QUrl telUrl(const QString& number);
    // Hands the number to the system's dialler. Nothing happens for an empty number; false then,
    // or when the system did not take it.
    static bool dial(const QString& number);
};
