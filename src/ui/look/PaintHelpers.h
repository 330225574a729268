#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

// Small painting helpers shared by the painted controls.
namespace LookPaint {

// A one-pixel line with both end points included, free of antialiasing.
inline void Line(QPainter& g, int x1, int y1, int x2, int y2, const QColor& color) {
    if (x1 == x2 || y1 == y2) {
        g.fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))), color);
        return;
    }
    const int steps = qMax(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i) {
        const int x = x1 + (x2 - x1) * i / steps;
        const int y = y1 + (y2 - y1) * i / steps;
        g.fillRect(QRect(x, y, 1, 1), color);
    }
}

// The window or filled container that holds the control (its nearest ancestor
// that is a window or paints its own background); nullptr when there is none.
inline QWidget* Holder(QWidget* control) {
    for (QWidget* item = control ? control->parentWidget() : nullptr; item; item = item->parentWidget()) {
        if (item->isWindow() || item->autoFillBackground())
            return item;
    }
    return nullptr;
}

// The background colour of a holder.
inline QColor HolderColor(QWidget* holder) { return holder->palette().color(holder->backgroundRole()); }

}  // namespace LookPaint
