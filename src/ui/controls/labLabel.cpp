/*
 * Four label kinds: a plain label, a grey description, a subtitle and a painted title bar. The
 * three QLabel kinds run their opening once, on an explicit Open or else on their first show, and
 * then take the common control defaults. labDescription reuses labLabel's line-height rule.
 * labTitle instead hooks the canvas opening and applies its look between one update start and
 * stop.
 */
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
    // The width at opening, usually the design width, becomes the cap used later by
    // ResizeWidthByCaption.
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
    // Passing 0 for unlimited replaces the stored cap in the shared resize helper.
    modControls::Control_ResizeWidthByCaption(this, unlimited ? 0 : eiMaxWidth);
}

// Line height times lines plus at least 2 pixels. For example, h = 15 and 3 lines give trunc(45 +
// 3) = 48, and 1 line gives trunc(15 + 2) = 17.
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

// ---- labDescription ---------------------------------------------------------------

labDescription::labDescription(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

labDescription::labDescription(const QString& caption, QWidget* parent) : labDescription(parent) { setText(caption); }

Color labDescription::Default_TextColor() { return Color(128, 128, 128); }

void labDescription::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
    // Colour and size are set after InitControl, so they override whatever the common defaults or
    // the layout chose.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, modColors::ToQColor(Default_TextColor()));
    setPalette(palette);
    QFont font = this->font();
    font.setPointSizeF(10);
    setFont(font);
}

void labDescription::showEvent(QShowEvent* event) {
    Open();
    QLabel::showEvent(event);
}

void labDescription::SetHeightForMaxNumberOfLines(qint64 lines) {
    if (lines < 1)
        return;
    resize(width(), int(labLabel::HeightForLines(QFontMetricsF(font()).height(), lines)));
}

// ---- labSubtitle ----------------------------------------------------------------------

labSubtitle::labSubtitle(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

labSubtitle::labSubtitle(const QString& caption, QWidget* parent) : labSubtitle(parent) { setText(caption); }

void labSubtitle::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
}

void labSubtitle::showEvent(QShowEvent* event) {
    Open();
    QLabel::showEvent(event);
}

void labSubtitle::TextColor(const Color& color) {
    const Color shown = Appearance::IsDarkMode() ? modColors::DarkMode_Color_GUI(color) : color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, modColors::ToQColor(shown));
    setPalette(palette);
}

// ---- labTitle -------------------------------------------------------------------------

labTitle::labTitle(QWidget* parent) : cnvCanvas_CommonText(parent) {}

// The look is applied again at once, so switching after opening repaints immediately.
void labTitle::AsMainTitle(bool value) {
    ebAsMainTitle = value;
    Style_Init();
}

// The base opening runs first; the 20-pixel height and the look are applied on top of it.
void labTitle::Event_Open() {
    cnvCanvas_CommonText::Event_Open();
    if (DefaultHeight)
        resize(width(), 20);
    Style_Init();
}

void labTitle::Style_Init() {
    // Update_Start and Update_Stop bracket the four style calls, so the panel repaints once
    // instead of once for each call.
    Update_Start();
    if (ebAsMainTitle) {
        Background_Color(modColors::Color_GrayDark_Background());
        Text_Color(modColors::Color_White());
    } else {
        Background_Color(modColors::Color_Titel_Background());
        Text_Color(modColors::Color_Titel_Text());
    }
    Text_Bold(true);
    Update_Stop();
}
