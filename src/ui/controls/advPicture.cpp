/*
 * Draws the stored picture into the rectangle DrawnRect computes, taking the high-resolution twin
 * from RetinaPicture on dense surfaces, and records what was drawn. Each setter stores its value
 * and invalidates, so the next paint recomputes from all three settings.
 */
#include "advPicture.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>

advPicture::advPicture(QWidget* parent) : cnvCanvas(parent) {}

void advPicture::Image(const PictureRef& picture) {
    eoImage = picture;
    Invalidate();
}

void advPicture::FitImage(bool value) {
    ebFitImage = value;
    Invalidate();
}

void advPicture::CenterPicture(bool value) {
    ebCenterPicture = value;
    Invalidate();
}

QRect advPicture::DrawnRect(const QSize& picture, const QSize& control, bool fit, bool center) {
    const qint64 cw = control.width(), ch = control.height();
    // An empty control or picture gives an empty rectangle, which paintEvent treats as nothing to
    // draw.
    if (cw < 1 || ch < 1 || picture.isEmpty())
        return QRect();
    qint64 w = picture.width(), h = picture.height();
    if (fit && (w > cw || h > ch)) {
        // Divides by the longer side's overflow: 400×200 in 100×80 gives divisor 4, so 100×50.
        const double divisor = w > h ? double(w) / double(cw) : double(h) / double(ch);
        qint64 dw = qint64(std::trunc(double(w) / divisor));
        qint64 dh = qint64(std::trunc(double(h) / divisor));
        // The two checks shrink further when the other side still overflows: 200×180 in 100×50
        // first gives 100×90, then r 1.8 gives 55×50.
        if (cw < dw) {
            const double r = double(dw) / double(cw);
            dw = qint64(std::trunc(double(dw) / r));
            dh = qint64(std::trunc(double(dh) / r));
        }
        if (ch < dh) {
            const double r = double(dh) / double(ch);
            dw = qint64(std::trunc(double(dw) / r));
            dh = qint64(std::trunc(double(dh) / r));
        }
        w = dw;
        h = dh;
    }
    // Centring halves the leftover and truncates: 55 wide in 100 gives left 22. A larger, unfitted
    // picture starts at 0.
    const qint64 left = center && w < cw ? qint64(std::trunc(double(cw - w) * 0.5)) : 0;
    const qint64 top = center && h < ch ? qint64(std::trunc(double(ch - h) * 0.5)) : 0;
    return QRect(int(left), int(top), int(w), int(h));
}

PictureRef advPicture::RetinaPicture(const PictureRef& picture) {
    if (!picture)
        return picture;
    if (picture == modPictures::Resource(QStringLiteral("picVLMPedavo_162"))) {
        // When the twin resource is missing, the original is drawn.
        if (PictureRef twin = modPictures::Resource(QStringLiteral("picVLMPedavo_324")))
            return twin;
    }
    return picture;
}

void advPicture::paintEvent(QPaintEvent*) {
    // Cleared first, so a paint that draws nothing leaves empty records.
    eoLastDrawn = nullptr;
    eoLastRect = QRect();
    if (!eoImage)
        return;
    const QRect target = DrawnRect(eoImage->size(), size(), ebFitImage, ebCenterPicture);
    if (target.isEmpty())
        return;
    QPainter g(this);
    // The scale of the surface painted on: the window's backing scale factor
    // on screen, the image's when the control is rendered into one.
    const QPaintDevice* surface = g.paintEngine() ? g.paintEngine()->paintDevice() : nullptr;
    const double factor = surface ? surface->devicePixelRatioF() : 1.0;
    // A factor of 2 draws the twin; a factor of 1.25 keeps the original.
    const PictureRef drawn = factor >= 1.5 ? RetinaPicture(eoImage) : eoImage;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source is the whole drawn image, so the 324-pixel twin is scaled into the same target
    // the original would fill.
    g.drawImage(QRectF(target), *drawn, QRectF(0, 0, drawn->width(), drawn->height()));
    eoLastDrawn = drawn;
    eoLastRect = target;
}
