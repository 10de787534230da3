#pragma once

#include <QString>
#include <QStringList>

// The scripts a camera sends, as its tests expect them: the photo list, one photo at this phone's
// 320 × 480 screen, and numbered photo identifiers ("p1" … "pN").
inline const QString listCommand = QStringLiteral("velmo:fetchPhotoListForCamera(");
inline const QString photoCommand = QStringLiteral("velmo:fetchPhoto_forCamera_width_height(");

inline QString fetchOf(const QString& photoId, const QString& camera = QStringLiteral("cam-1")) {
    return QStringLiteral("velmo:fetchPhoto_forCamera_width_height(\"%1\", \"%2\", 320, 480)").arg(photoId, camera);
}

inline QStringList numbered(int from, int to) {
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids.append(QStringLiteral("p%1").arg(i));
    return ids;
}
