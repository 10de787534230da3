/*
 * Builds a "tel:" URL from a number and passes on UrlOpener's answer.
 */
#include "platform/Dialler.h"

#include "platform/DeviceInfo.h"
#include "platform/UrlOpener.h"

bool Dialler::canPlaceCalls() {
    return DeviceInfo::current().model().contains(QStringLiteral("iPhone"));
}

QUrl Dialler::telUrl(const QString& number) {
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // DecodedMode takes the number literally, so a "%" in it is encoded too.
    url.setPath(number, QUrl::DecodedMode);
    return url;
}

bool Dialler::dial(const QString& number) {
    if (number.isEmpty())
        return false;
    return UrlOpener::openUrl(telUrl(number));
}
