#include "cnvCanvas.h"

#include <QEvent>

cnvCanvas::cnvCanvas(QWidget* parent) : QWidget(parent) {}

void cnvCanvas::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    Event_Open();
}

void cnvCanvas::Invalidate() {
    ++eiInvalidateCount;
    update();
}

bool cnvCanvas::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        Open();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        // The dark-mode answers are taken at paint time: repaint with the new appearance.
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
