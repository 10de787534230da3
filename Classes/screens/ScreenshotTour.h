#pragma once

#include <QString>
#include <QStringList>

// Walks every screen built so far with demo data and saves each as a PNG: the visual check for
// people (`velmo-remote --screenshots DIR`).
class ScreenshotTour {
public:
    // Returns the files written; an empty list when the folder cannot be written.
    static QStringList run(const QString& directory);
};
