#include "labLabel.h"

#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QFontMetricsF>
#include <QPalette>
#include <cmath>

labLabel::labLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

labLabel::labLabel(const QString& caption, QWidget* parent) : labLabel(parent) { setText(caption); }

void labLabel::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    eiMaxWidth = width();
    modControls::InitControl(this);
}

void labLabel::showEvent(QShowEvent* event) {
    Open();
    QLabel::showEvent(event);
}

void labLabel::MaxWidth(qint64 value) {
    if (value > 0)
        eiMaxWidth = value;
}

void labLabel::ResizeWidthByCaption(bool unlimited) {
    modControls::Control_ResizeWidthByCaption(this, unlimited ? 0 : eiMaxWidth);
}

qint64 labLabel::HeightForLines(double textHeight, qint64 lines) {
    if (lines < 1)
        return 0;
    return qint64(std::trunc(textHeight * double(lines) + double(std::max<qint64>(2, lines))));
}

void labLabel::SetHeightForMaxNumberOfLines(qint64 lines) {
    if (lines < 1)
        return;
    const double textHeight = QFontMetricsF(font()).height();
    resize(width(), int(HeightForLines(textHeight, lines)));
}

void labLabel::TextColor(const Color& color) {
    const Color shown = Appearance::IsDarkMode() ? modColors::DarkMode_Color_GUI(color) : color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, modColors::ToQColor(shown));
    setPalette(palette);
}
