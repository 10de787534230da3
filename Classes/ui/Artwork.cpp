/*
 * Turns an artwork name into an image: resourcePath finds the resource, load decodes the PNG or
 * renders the SVG, and image keeps the result for later calls. Lookups register the resources
 * first through initArtworkResources.
 */
#include "ui/Artwork.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/UiLog.h"

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initArtworkResources() {
    // The resources live in this static library: register them before the first lookup.
    static const bool registered = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
// For "cloth.png" this tries :/artwork/cloth.png, then :/artwork/cloth.svg; empty when neither
// exists.
QString resourcePath(const QString& name) {
    initArtworkResources();
    const QString png = QStringLiteral(":/artwork/") + name;
    if (QFile::exists(png))
        return png;
    QString base = name;
    if (base.endsWith(QStringLiteral(".png")))
        base.chop(4);
    const QString svg = QStringLiteral(":/artwork/") + base + QStringLiteral(".svg");
    return QFile::exists(svg) ? svg : QString();
}

QImage load(const QString& name) {
    const QString path = resourcePath(name);
    if (path.isEmpty()) {
        qCWarning(lcUi) << "no artwork named" << name;
        return {};
    }
    if (!path.endsWith(QStringLiteral(".svg")))
        return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSvgRenderer renderer(path);
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}
} // namespace

QImage Artwork::image(const QString& name) {
    static QHash<QString, QImage> cache;
    auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QImage image = load(name);
    // A null image is kept too, so an unknown name is looked up and warned about once.
    cache.insert(name, image);
    return image;
}

bool Artwork::exists(const QString& name) {
    return !resourcePath(name).isEmpty();
}
