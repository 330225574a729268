#include <QWidget>

#include "TestSupport.h"

namespace TestSupport {

QImage Render(QWidget& widget, qreal scale) {
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

}  // namespace TestSupport
