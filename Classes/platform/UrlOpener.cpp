/*
 * Routes each address to one process-wide replaceable handler, or to the desktop while none is
 * set.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>

namespace {
// Built on first use, so static initialisation order does not matter.
UrlOpener::Handler& handler() {
    static UrlOpener::Handler current;
    return current;
}
} // namespace

bool UrlOpener::openUrl(const QUrl& url) {
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandlerForTesting(Handler replacement) {
    handler() = std::move(replacement);
}
