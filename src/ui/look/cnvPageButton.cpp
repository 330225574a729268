/*
 * Draws and drives the tab-shaped page buttons. Setting a new caption refits the width through
 * MeasureCaption, whose measure is shared by all buttons, and then repaints. Enter and leave move
 * a tab between normal and hover but leave a selected tab alone. A release inside the button
 * either reports a scroll click or, once OnCanSelect agrees, selects the tab and raises OnAction.
 * Paint_Tab reads the state at each paint and takes its strip colour from the holder widgets above
 * the button.
 */
#include "cnvPageButton.h"

#include "Appearance.h"
#include "PaintHelpers.h"
#include "WindowPlacement.h"
#include "modColors.h"
#include "modControls.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using modColors::ToQColor;

namespace {

// One function-local static is shared by every button, so SetCaptionMeasure replaces the measure
// for all of them at once.
cnvPageButton::CaptionMeasure& Measure() {
    static cnvPageButton::CaptionMeasure measure;
    return measure;
}

// The width of a caption in the bold default font; one measure for every page
// button, so that a tab keeps its width when its caption turns bold.
qint64 MeasureCaption(const QString& caption) {
    if (Measure())
        return Measure()(caption);
    // The fallback always uses the bold default font and truncates, so an advance of 42.8 counts
    // as 42.
    const QFontMetricsF metrics(modControls::Control_DefaultFont(true));
    return qint64(std::trunc(metrics.horizontalAdvance(caption)));
}

}  // namespace

cnvPageButton::cnvPageButton(QWidget* parent) : cnvCanvas(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void cnvPageButton::SetCaptionMeasure(CaptionMeasure measure) { Measure() = std::move(measure); }

void cnvPageButton::Event_Open() {
    setFocusPolicy(Qt::NoFocus);
    eiState = StateNormal;
}

void cnvPageButton::Caption(const QString& caption) {
    if (caption == esCaption)
        return;
    esCaption = caption;
    ResizeWidthByCaption();
    Invalidate();
}

QString cnvPageButton::HelpTag() const { return toolTip(); }

void cnvPageButton::HelpTag(const QString& text) { setToolTip(text); }

void cnvPageButton::Selected(bool selected) {
    // There is no comparison with the old state: setting an unchanged value still repaints, and
    // false also clears hover.
    eiState = selected ? StateSelected : StateNormal;
    Invalidate();
}

void cnvPageButton::ResizeWidthByCaption() {
    // A measure of 43 gives 63. A measure of 25 gives 45, which is raised to MinWidth 50. An empty
    // caption starts at 0 and also ends at MinWidth.
    qint64 w = esCaption.isEmpty() ? 0 : MeasureCaption(esCaption) + 20;
    if (w < MinWidth)
        w = MinWidth;
    if (w != width()) {
        resize(int(w), height());
        Invalidate();
    }
}

void cnvPageButton::Event_MouseEnter() {
    // A selected tab keeps its look under the mouse and a disabled one never lights up; the hover
    // test avoids a second repaint.
    if (isEnabled() && eiState != StateSelected && eiState != StateHover) {
        eiState = StateHover;
        Invalidate();
    }
}

void cnvPageButton::Event_MouseExit() {
    if (isEnabled() && eiState != StateSelected && eiState != StateNormal) {
        eiState = StateNormal;
        Invalidate();
    }
}

void cnvPageButton::Event_MouseUp(qint64 x, qint64 y) {
    // The bounds include x == width() and y == height(), one pixel past the last column and row.
    if (!isEnabled() || x < 0 || x > width() || y < 0 || y > height())
        return;  // a release outside the button cancels the click
    if (ButtonType == kScrollButton) {
        if (OnAction)
            OnAction(this);
        return;
    }
    if (eiState == StateSelected)
        return;
    // allow starts true, so with no handler, or with a handler that leaves it alone, the tab is
    // selected.
    bool allow = true;
    if (OnCanSelect)
        OnCanSelect(this, allow);
    if (!allow)
        return;
    // The tab is selected before OnAction, so the handler already sees it selected; no other
    // button is changed here.
    Selected(true);
    if (OnAction)
        OnAction(this);
}

void cnvPageButton::Paint_Tab(QPainter& g) {
    const int w = width();
    const int h = height();
    const bool dark = Appearance::IsDarkMode();
    const bool scroll = ButtonType == kScrollButton;

    // The strip colour: that of the area around the tab and of the page below it.
    QColor strip = ToQColor(modColors::Color_Background());
    bool fill = false;
    // The grandparent's holder is tested after the parent's, so it wins when both exist. Only in a
    // window named wndMainWindow is its colour replaced by the style's window background.
    if (QWidget* parent = parentWidget()) {
        if (QWidget* holder = LookPaint::Holder(parent)) {
            strip = LookPaint::HolderColor(holder);
            fill = true;
        }
        if (QWidget* grand = parent->parentWidget()) {
            if (QWidget* holder = LookPaint::Holder(grand)) {
                strip = LookPaint::HolderColor(holder);
                fill = true;
                if (modExtends::WindowName(window()) == QLatin1String("wndMainWindow"))
                    strip = ToQColor(modControls::Style_Current_WindowBackgroundColor());
            }
        }
    }
    // Source mode clears the whole rectangle to transparent, so when there is no holder the
    // corners around the tab stay transparent.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(rect(), Qt::transparent);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (fill)
        g.fillRect(rect(), strip);

    QColor body;
    switch (eiState) {
    case StateHover:
        body = scroll ? QColor(160, 160, 160) : ToQColor(modColors::Color_MouseHover_Background());
        break;
    case StateSelected:
        body = strip;
        break;
    default:
        if (scroll) {
            body = QColor(160, 160, 160);
        } else if (dark) {
            body = ToQColor(modColors::Color_DarkMode_Row());
        } else {
            // The body is white in light mode unless the strip is itself white; then the
            // background grey keeps the tab visible.
            body = ToQColor(modColors::Color_Text_Background());
            if (body == strip)
                body = ToQColor(modColors::Color_Background());
        }
        break;
    }
    // Open at the bottom: a selected tab merges with the page below.
    g.fillRect(QRect(1, 1, w - 2, h - 1), body);

    const QColor outline = ToQColor(modColors::Color_Tab_LineColor(isEnabled()));
    // These are the left side, top-left bevel, right side, top-right bevel and top edge, with no
    // bottom line. For w = 60 the top runs from x 2 to 56 and the right bevel from 57 to 59.
    LookPaint::Line(g, 0, 2, 0, h, outline);
    LookPaint::Line(g, 0, 2, 2, 0, outline);
    LookPaint::Line(g, w - 1, 2, w - 1, h, outline);
    LookPaint::Line(g, w - 3, 0, w - 1, 2, outline);
    LookPaint::Line(g, 2, 0, w - 4, 0, outline);

    // A selected tab gets a bar at its top: rows 1 and 2, row 3 from a height of 24, and also row
    // 4 in dark mode.
    if (isEnabled() && Selected()) {
        const QColor bar = ToQColor(modColors::Color_Choosen_Background());
        LookPaint::Line(g, 2, 1, w - 3, 1, bar);
        LookPaint::Line(g, 1, 2, w - 2, 2, bar);
        if (h >= 24)
            LookPaint::Line(g, 1, 3, w - 2, 3, bar);
        if (h >= 24 && dark)
            LookPaint::Line(g, 1, 4, w - 2, 4, bar);
    }

    Color caption;
    if (!isEnabled()) {
        caption = dark ? modColors::Color_GrayDark_Text() : Color(175, 175, 175);
    } else {
        if (scroll)
            caption = eiState == StateHover ? modColors::Color_Black() : modColors::Color_White();
        else
            caption = modColors::Color_Black();
    }
    QColor captionColor = ToQColor(caption);
    // In dark mode a black caption becomes 180 grey in the normal state and the system text colour
    // otherwise. The white caption of a normal scroll button turns black.
    if (isEnabled() && dark) {
        if (caption == modColors::Color_Black())
            captionColor = eiState == StateNormal ? QColor(180, 180, 180) : Appearance::SystemTextColor();
        else if (caption == modColors::Color_White())
            captionColor = ToQColor(modColors::Color_Black());
    }
    const QFont font = modControls::Control_DefaultFont(Selected() || scroll);
    g.setFont(font);
    g.setPen(captionColor);
    if (!esCaption.isEmpty()) {
        const QFontMetricsF metrics(font);
        // The text is centred vertically. For h 22, font height 16 and ascent 13, the baseline is
        // floor(3 + 13 + 1) = 17. x 10 is half of the 20 pixels that ResizeWidthByCaption adds.
        const qreal y = std::floor((h - metrics.height()) * 0.5 + metrics.ascent() + 1);
        g.drawText(QPointF(10, y), esCaption);
    }
}

void cnvPageButton::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Paint_Tab(g);
}

void cnvPageButton::enterEvent(QEnterEvent* event) {
    Event_MouseEnter();
    cnvCanvas::enterEvent(event);
}

void cnvPageButton::leaveEvent(QEvent* event) {
    Event_MouseExit();
    cnvCanvas::leaveEvent(event);
}

void cnvPageButton::mousePressEvent(QMouseEvent* event) {
    event->accept();  // so that the release reaches the button; no pressed look
}

void cnvPageButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
    event->accept();
}
