#include "modGraphics.h"

#include "modColors.h"

#include <QHash>
#include <QPainter>

namespace modGraphics {

namespace {

// Keyed by the source picture's identity; the entry keeps the source alive, so
// the address cannot be reused by another picture while the program runs.
struct Entry {
    PictureRef source;
    PictureRef variant;
};
using Cache = QHash<const Picture*, Entry>;

Cache* eoPicturesGrayed = nullptr;
Cache* eoPicturesWhited = nullptr;

// A new picture of the source's size with the source drawn in and its transparency.
Picture CopyWithAlpha(const Picture& source) {
    Picture copy(source.size(), QImage::Format_ARGB32);
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, source);
    painter.end();
    return copy;
}

template <class Recolour>
PictureRef MakeVariant(Cache*& cache, const PictureRef& source, Recolour recolour) {
    if (!source)
        return nullptr;
    if (!cache)
        cache = new Cache;
    auto found = cache->constFind(source.get());
    if (found != cache->constEnd() && found->variant)
        return found->variant;

    Picture variant = CopyWithAlpha(source->convertToFormat(QImage::Format_ARGB32));
    const Picture original = source->convertToFormat(QImage::Format_ARGB32);
    // Row by row, left to right: only the colour changes, the alpha stays.
    for (int y = 0; y < variant.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(original.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(variant.scanLine(y));
        for (int x = 0; x < variant.width(); ++x)
            out[x] = recolour(in[x], qAlpha(out[x]));
    }
    auto result = std::make_shared<const Picture>(std::move(variant));
    cache->insert(source.get(), Entry{source, result});
    return result;
}

}  // namespace

PictureRef Picture_Grayed(const PictureRef& source) {
    return MakeVariant(eoPicturesGrayed, source, [](QRgb pixel, int alpha) {
        const int value = qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
        const int grey = value * 75 / 100;
        return qRgba(grey, grey, grey, alpha);
    });
}

PictureRef Picture_Whited(const PictureRef& source) {
    return MakeVariant(eoPicturesWhited, source, [](QRgb, int alpha) {
        const Color white = modColors::Color_White();
        return qRgba(white.Red, white.Green, white.Blue, alpha);
    });
}

}  // namespace modGraphics
