/*
 * Two painted panels on the canvas base: one fills its background and draws chosen one-pixel edge
 * lines, the other adds a left and a right text on a shared baseline. Painting runs from
 * paintEvent to Event_Paint, where OnPaint may take over, and then to Draw. Setters store their
 * value and repaint only when Update_Possible holds, that is, outside an Update_Start and
 * Update_Stop batch and while visible. Dark mode is resolved while painting by mapping known
 * program colours. Init runs once from Event_Open, so values set by an owner before opening are
 * replaced.
 */
#include "cnvCanvas_Common.h"

#include "Appearance.h"
#include "modColors.h"
#include "modControls.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using modColors::ToQColor;

cnvCanvas_Common::cnvCanvas_Common(QWidget* parent) : cnvCanvas(parent) {
    // The panel fills itself completely: no background erasing by the platform.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void cnvCanvas_Common::Background_Color(const Color& color) {
    eiBackground_Color = color;
    // A change made while hidden or inside a batch is only stored; the next paint or the closing
    // Update_Stop shows it.
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_Common::Line_Color(const Color& color) {
    eiLine_Color = color;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_Common::Event_MouseDown() {
    if (OnClick)
        OnClick();
}

void cnvCanvas_Common::Event_Open() {
    Init();
    if (OnOpen)
        OnOpen();
}

void cnvCanvas_Common::Event_Paint(QPainter& g) {
    if (OnPaint && OnPaint(g))
        return;
    Draw(g);
}

void cnvCanvas_Common::Draw(QPainter& g) {
    Draw_Background(g);
    Draw_Lines(g);
}

void cnvCanvas_Common::Draw_Background(QPainter& g) {
    QColor fill = ToQColor(eiBackground_Color);
    // Only these four background colours are mapped; any other colour is painted as given in dark
    // mode too.
    if (Appearance::IsDarkMode()) {
        if (eiBackground_Color == modColors::Color_Titel_Background())
            fill = QColor(50, 50, 50);
        else if (eiBackground_Color == modColors::Color_Text_Background())
            fill = Appearance::SystemFillColor();
        else if (eiBackground_Color == modColors::Color_GrayDark_Background())
            fill = QColor(80, 80, 80);
        else if (eiBackground_Color == modColors::Color_Titel2_Background())
            fill = QColor(40, 40, 40);
    }
    g.fillRect(QRect(0, 0, width(), height()), fill);
}

void cnvCanvas_Common::Draw_Lines(QPainter& g) {
    const int w = width();
    const int h = height();
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    const QColor line = ToQColor(eiLine_Color);
    // One-pixel lines, both end points included.
    auto drawLine = [&](int x1, int y1, int x2, int y2) {
        // A QRect built from two points includes both, so the line from (0, 0) to (w − 1, 0) is w
        // pixels wide.
        g.fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))), line);
    };
    // Each edge lies on the outermost pixel row or column, and corners are painted by both edges
    // that meet there.
    if (Line_TopVisible)
        drawLine(0, 0, w - 1, 0);
    if (Line_RightVisible)
        drawLine(w - 1, 0, w - 1, h - 1);
    if (Line_BottomVisible)
        drawLine(0, h - 1, w - 1, h - 1);
    if (Line_LeftVisible)
        drawLine(0, 0, 0, h - 1);
    g.restore();
}

void cnvCanvas_Common::Init() {
    eiBackground_Color = modColors::Color_Text_Background();
    eiLine_Color = modColors::FromQColor(Appearance::SystemDarkBevelColor());
}

bool cnvCanvas_Common::Update_Possible() const { return eiUpdate_Counter == 0 && isVisible(); }

void cnvCanvas_Common::Update_Start() { ++eiUpdate_Counter; }

void cnvCanvas_Common::Update_Stop() {
    // Only the stop that brings the counter back to zero repaints.
    --eiUpdate_Counter;
    if (eiUpdate_Counter == 0 && isVisible())
        Invalidate();
}

void cnvCanvas_Common::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void cnvCanvas_Common::mousePressEvent(QMouseEvent* event) {
    // Any mouse button raises OnClick, and the press is always accepted.
    Event_MouseDown();
    event->accept();
}

cnvCanvas_CommonText::cnvCanvas_CommonText(QWidget* parent) : cnvCanvas_Common(parent) {}

void cnvCanvas_CommonText::Text(const QString& text) {
    // Unchanged text makes no repaint request; Text_Bold and Text_Size, by contrast, repaint even
    // when the value is unchanged.
    if (text == esText)
        return;
    esText = text;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_CommonText::TextRight(const QString& text) {
    if (text == esTextRight)
        return;
    esTextRight = text;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_CommonText::Text_Color(const Color& color) {
    if (color == eiText_Color)
        return;
    eiText_Color = color;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_CommonText::Text_Bold(bool bold) {
    ebText_Bold = bold;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_CommonText::Text_Size(qint64 size) {
    eiText_Size = size;
    if (Update_Possible())
        Invalidate();
}

void cnvCanvas_CommonText::Init() {
    cnvCanvas_Common::Init();
    eiText_Color = modColors::Color_Text_FontColor();
    eiText_Size = modControls::Control_DefaultFontSize();
    Text_FontName = modControls::Control_DefaultFontName();
}

void cnvCanvas_CommonText::Draw(QPainter& g) {
    cnvCanvas_Common::Draw(g);
    Draw_Text(g);
}

void cnvCanvas_CommonText::Draw_Text(QPainter& g) {
    // Cleared at each text paint, so it holds only the pieces drawn last.
    eoLastDrawn.clear();
    const QFont font = modControls::Control_Font(Text_FontName, eiText_Size, ebText_Bold);
    g.setFont(font);
    QColor color = ToQColor(eiText_Color);
    if (Appearance::IsDarkMode()) {
        // Black text and the white-on-dark-grey and title pairs take the system text colour; every
        // other colour goes through DarkMode_Color_GUI.
        if (eiText_Color == modColors::Color_Black() ||
            (eiBackground_Color == modColors::Color_GrayDark_Background() && eiText_Color == modColors::Color_White()) ||
            (eiBackground_Color == modColors::Color_Titel_Background() && eiText_Color == modColors::Color_Titel_Text()))
            color = Appearance::SystemTextColor();
        else
            color = ToQColor(modColors::DarkMode_Color_GUI(eiText_Color));
    }
    g.setPen(color);

    const QFontMetricsF metrics(font);
    const qint64 w = width();
    const qint64 h = height();
    const qint64 ascent = qint64(std::trunc(metrics.ascent()));
    const qint64 y = qint64(std::trunc((h - ascent) * 0.5 + ascent - 1));
    // Below 20 pixels of width neither text is measured, so nothing is drawn.
    const qint64 wl = (!esText.isEmpty() && w >= 20) ? qint64(std::trunc(metrics.horizontalAdvance(esText))) : 0;
    const qint64 wr =
        (!esTextRight.isEmpty() && w >= 20) ? qint64(std::trunc(metrics.horizontalAdvance(esTextRight))) : 0;

    // Text too wide for the space is cut with an ellipsis, and a negative space counts as zero.
    // Each piece is recorded with its position, drawn width and colour.
    auto drawShortened = [&](const QString& text, qint64 x, qint64 available) {
        const QString shown = metrics.horizontalAdvance(text) > available
                                  ? metrics.elidedText(text, Qt::ElideRight, qreal(qMax<qint64>(0, available)))
                                  : text;
        g.drawText(QPointF(qreal(x), qreal(y)), shown);
        eoLastDrawn.append({x, y, qint64(std::trunc(metrics.horizontalAdvance(shown))), shown, color});
    };

    if (wl >= 1) {
        qint64 available = w - Text_MarginLeft - Text_MarginRight;
        // With TextRight_HasPrio, the left text gives up the right text's width plus a 5-pixel
        // gap. Width 200 with margins of 4 and a 60-wide right text leaves 200 − 8 − 65 = 127.
        if (TextRight_HasPrio && wr >= 1)
            available -= wr + 5;
        drawShortened(esText, Text_MarginLeft, available);
    }
    if (wr >= 1) {
        qint64 available = w - Text_MarginLeft - Text_MarginRight;
        if (!TextRight_HasPrio && wl >= 1)
            available -= wl + 5;
        // A right text that does not fit and has no left text starts at the left margin and is cut
        // there. Otherwise it is placed by its full measured width, even when cut.
        if (available < wr && wl == 0)
            drawShortened(esTextRight, Text_MarginLeft, available);
        else
            drawShortened(esTextRight, w - wr - Text_MarginRight, available);
    }
}

// Unlike the setters, this repaints without checking Update_Possible.
void cnvCanvas_CommonText::Reset_DefaultTextFontSize() {
    if (eiText_Size == modControls::Control_DefaultFontSize() &&
        Text_FontName == modControls::Control_DefaultFontName())
        return;
    eiText_Size = modControls::Control_DefaultFontSize();
    Text_FontName = modControls::Control_DefaultFontName();
    Invalidate();
}

qint64 cnvCanvas_CommonText::Text_Top(QPainter& g) {
    const QFontMetricsF metrics(g.font());
    // Baseline for the painter's current font, like Draw_Text but without truncating the ascent
    // first. Ascent 13.6 at height 24 gives (24 − 13.6) × 0.5 + 12.6 = 17.8, truncated to 17.
    return qint64(std::trunc((height() - metrics.ascent()) * 0.5 + metrics.ascent() - 1));
}
