#pragma once

#include <functional>

#include <QUrl>

// Hands an address to the system: the web browser for http and https, the mail program for
// "mailto:", the dialler for "tel:". Tests put a recorder in place of the system.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // True when the system took the address.
    static bool openUrl(const QUrl& url);
    // Replaces the system for tests; an empty handler restores it.
    static void setHandlerForTesting(Handler handler);
};
