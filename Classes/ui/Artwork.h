#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The application's named images ("cloth.png", "settings.png", ...). Each name is either a PNG
// of the artwork resources or, more often, an SVG of the same base name drawn at its own size.
class Artwork {
public:
    // A null image (and one warning in the log) for a name the application does not have.
    static QImage image(const QString& name);
    static bool exists(const QString& name);
    // The outline around the row, button or tab the keyboard is on.
    static QColor keyboardFocusColor() { return QColor(0x2c, 0x9c, 0xf0); }
};
