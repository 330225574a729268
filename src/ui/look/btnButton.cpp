/*
 * Paints and drives a push button on the canvas base. Qt events are turned into the Event_Mouse*,
 * DoKeyDown and focus hooks, which set the hover and pressed flags and request repaints; a release
 * inside the bounds runs Action through DoAction. paintEvent reads the window's backing scale,
 * lets OnPaint take over, and otherwise calls Draw, which paints frame, icon, caption and marker
 * in that order and records what it drew in eoLastDrawn. Icons are looked up by name on first
 * paint and cached at 1x and 2x, with greyed copies, until Picture_Clear empties the cache.
 * Update_Start and Update_Stop nest a counter that skips painting except while pressed, and the
 * tool button classes drop the frame, fade disabled icons and take pictures directly.
 */
#include "btnButton.h"

#include "Appearance.h"
#include "PaintHelpers.h"
#include "WindowPlacement.h"
#include "modColors.h"
#include "modCompat.h"
#include "modControls.h"
#include "modGraphics.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using modColors::ToQColor;

btnButton::btnButton(QWidget* parent) : cnvCanvas(parent) {
    // The program's instances never take the keyboard focus; a window may allow it.
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover makes Qt send hover events to the widget as well as enter and leave.
    setAttribute(Qt::WA_Hover);
}

void btnButton::Bold(bool bold) {
    // The same value makes no repaint request, so InvalidateCount stays unchanged.
    if (bold == ebBold)
        return;
    ebBold = bold;
    Invalidate();
}

void btnButton::Caption(const QString& caption) {
    // The comparison is against the stored, already stripped text. "&Save" after "Save" therefore
    // differs, runs the steps again, and ends with the same "Save" plus a repaint.
    if (caption.compare(esCaption, Qt::CaseInsensitive) == 0)
        return;
    QString text = caption;
    // Only the first ampersand goes: "A&&B" becomes "A&B".
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    text = text.trimmed();
    esCaption = text;
    Invalidate();
}

void btnButton::IconName(const QString& name) {
    if (name.compare(esIconName, Qt::CaseInsensitive) == 0)
        return;
    // Drops the cached pictures so the next paint looks up the new name. Picture_Clear also
    // empties esIconName, which is set again right after.
    Picture_Clear();
    esIconName = name;
    Invalidate();
}

void btnButton::MarkerColor(const Color& color) {
    if (color == eiMarkerColor)
        return;
    eiMarkerColor = color;
    Invalidate();
}

void btnButton::TextColor(const Color& color) { eiTextColor = color; }

void btnButton::TextSize(qint64 size) { eiTextSize = size; }

bool btnButton::Writable() const { return isEnabled() && isVisible(); }

bool btnButton::DoAction() {
    // The running flag blocks re-entry: an Action that pushes the button again returns at once.
    if (Writable() && !ebAction_Running) {
        ebAction_Running = true;
        try {
            if (Action)
                Action();
        } catch (...) {
            // The flag is reset before the exception travels on, so later pushes still run.
            ebAction_Running = false;
            throw;
        }
        ebAction_Running = false;
    }
    return true;
}

void btnButton::Push() { DoAction(); }

void btnButton::DoGotFocus() {}

bool btnButton::DoKeyDown(const QString& key) {
    // The owner's handler goes first and may consume any key, Tab included.
    if (OnKeyDown && OnKeyDown(key))
        return true;
    // Code 9 is the Tab character; the event override below also feeds "\t" here.
    if (!key.isEmpty() && key.at(0).unicode() == 9) {
        modExtends::SetNextFocus(this, false, false, false);
        return true;
    }
    return false;  // no key pushes the button
}

void btnButton::DoLostFocus() {
    // Clears the pressed state so the next paint shows the normal look.
    ebMousePressedDown = false;
    if (LostFocus)
        LostFocus();
}

void btnButton::DoMouseEnter() {
    ebMouseOverButton = true;
    Invalidate();
}

void btnButton::DoMouseExit() {
    ebMouseOverButton = false;
    Invalidate();
}

void btnButton::Enabled(bool enabled) {
    // Compares with the widget's own state, so an unchanged value requests no repaint.
    if (enabled == isEnabled())
        return;
    setEnabled(enabled);
    Invalidate();
}

// Without a handler no next control is named.
QWidget* btnButton::GetNextFocusControl() { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }

// Runs from Event_Open, at the first polish or an earlier Open(). Marker, text and pressed colours
// and the text size set by an owner before opening are replaced here.
void btnButton::Init() {
    eiMarkerColor = modColors::Color_None();
    eiTextColor = modColors::Color_Action_AsText();
    eiTextSize = 0;
    eiPressedColor = modColors::Color_White();
}

void btnButton::Event_Open() {
    Init();
    if (OnOpen)
        OnOpen();
}

// The button is centred when caption or icon name is missing. With both, only a square button
// under 32 pixels centres: 24 x 24 centres, while 80 x 24 puts the icon at the left and the text
// after it.
bool btnButton::IsCentered() {
    if (esCaption.isEmpty() || esIconName.isEmpty())
        return true;
    return width() == height() && height() < 32;
}

void btnButton::Picture_Clear() {
    eoPicture_Original = nullptr;
    eoPicture_Original_2x = nullptr;
    eoPicture_Grayed = nullptr;
    eoPicture_Grayed_2x = nullptr;
    esIconName.clear();
}

PictureRef btnButton::Picture_Get(double scale) {
    if (esIconName.isEmpty())
        return nullptr;
    // Exactly 2 asks for 32 pixels and any other scale for 16. The lookup itself is always given
    // 1.0.
    const qint64 size = scale == 2.0 ? 32 : 16;
    PictureRef picture = modCompat::CommandIcon(esIconName, size, 1.0);
    // An unknown name falls back to the icon named by cmdIconName_Find.
    if (!picture)
        picture = modCompat::CommandIcon(cmdIconName_Find, size, 1.0);
    return picture;
}

void btnButton::Update_Start() { ++eiUpdate_Counter; }

void btnButton::Update_Stop() {
    // Each Update_Start is paired with one Update_Stop. Only the stop that brings the counter back
    // to zero repaints, and only while visible.
    --eiUpdate_Counter;
    if (eiUpdate_Counter == 0 && isVisible())
        Invalidate();
}

void btnButton::Draw(QPainter& g) {
    // Resets the record so parts not drawn this time, such as no icon or no text, read as empty.
    eoLastDrawn = DrawnParts();
    Draw_BorderAndBackground(g);
    Draw_Icon(g);
    Draw_Text(g);
    Draw_Marker(g);
}

void btnButton::Draw_BorderAndBackground(QPainter& g) {
    const Color none = modColors::Color_None();
    const Color tinge = modColors::FromQColor(Appearance::SystemDarkTingeColor());
    Color fill = none;
    Color border = none;
    // Disabled buttons take the idle look whatever the mouse does. Pressed uses a grey fill and
    // border; hover uses the hover fill with the action colour as border when framed, otherwise
    // the tinge; idle has no fill and a tinge border only when framed.
    if (ebMousePressedDown && isEnabled()) {
        fill = modColors::Color_Gray(33);
        border = modColors::Color_Gray(-1);
    } else if (ebMouseOverButton && isEnabled()) {
        fill = modColors::Color_MouseHover_Background();
        border = ebShowBorder ? modColors::Color_Action() : tinge;
    } else {
        border = ebShowBorder ? tinge : none;
    }
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // The rounded rectangle at 1, 1, W - 2, H - 2 with 5 x 5 corner arcs.
    const QRectF shape(1.5, 1.5, width() - 3.0, height() - 3.0);
    // A fill or border of Color_None is skipped rather than painted.
    if (!(fill == none)) {
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 2.5, 2.5);
        g.fillPath(path, ToQColor(fill));
    }
    if (!(border == none)) {
        g.setPen(QPen(ToQColor(border), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(shape, 2.5, 2.5);
    }
    g.restore();
}

void btnButton::Draw_ClearBackground(QPainter& g) {
    QColor colour = ToQColor(modColors::Color_Background());
    QWidget* level = this;
    // Walks up at most three holders; each one found replaces the colour, so the last reached
    // wins. Without any holder, the program background is used.
    for (int i = 0; i < 3 && level; ++i) {
        if (QWidget* holder = LookPaint::Holder(level)) {
            colour = LookPaint::HolderColor(holder);
            level = holder;
        } else {
            break;
        }
    }
    g.fillRect(QRect(0, 0, width(), height()), colour);
}

void btnButton::Draw_Icon(QPainter& g) {
    // A backing scale of 1.5 or more uses the 2x pictures. paintEvent sets this value before Draw
    // runs.
    int factor = edGraphicsBackingScaleFactor >= 1.5 ? 2 : 1;
    // Pictures are fetched once and cached. A failed lookup leaves the field null and is tried
    // again on the next paint.
    if (factor == 2 && !eoPicture_Original_2x)
        eoPicture_Original_2x = Picture_Get(2);
    if (!eoPicture_Original)
        eoPicture_Original = Picture_Get(1);

    PictureRef picture = eoPicture_Original;
    if (factor == 2) {
        if (eoPicture_Original_2x)
            picture = eoPicture_Original_2x;
        else
            factor = 1;
    }
    if (!picture)
        return;
    // Grey copies are made on demand from the originals and kept until Picture_Clear.
    if (!isEnabled()) {
        if (!eoPicture_Grayed && eoPicture_Original)
            eoPicture_Grayed = modGraphics::Picture_Grayed(eoPicture_Original);
        if (factor == 2 && !eoPicture_Grayed_2x)
            eoPicture_Grayed_2x = modGraphics::Picture_Grayed(eoPicture_Original_2x);
        picture = factor == 2 ? eoPicture_Grayed_2x : eoPicture_Grayed;
    }
    if (ebMousePressedDown)
        picture = modGraphics::Picture_Whited(picture);
    if (!picture)
        return;

    const int logicalWidth = picture->width() / factor;
    const int logicalHeight = picture->height() / factor;
    // Positions use the logical size, so a 32-pixel 2x icon counts as 16. A 24-wide button gives
    // (24 − 16) × 0.5 = 4; left-aligned icons start at eiAbstandLeft_Icon.
    const int x = IsCentered() ? int(std::trunc((width() - double(picture->width()) / factor) * 0.5))
                               : int(eiAbstandLeft_Icon);
    const int y = int(std::trunc((height() - double(picture->height()) / factor) * 0.5));
    const QRect target(x, y, logicalWidth, logicalHeight);
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(target, *picture);
    g.restore();
    eoLastDrawn.icon = picture;
    eoLastDrawn.iconRect = target;
}

void btnButton::Draw_Text(QPainter& g) {
    QString text = esCaption;
    // This relies on Draw_Icon having run first in Draw, since it fills eoPicture_Original.
    // Without caption or picture the button shows "...", and a caption of "..." is hidden once a
    // picture exists.
    if (esCaption.isEmpty() && !eoPicture_Original)
        text = QStringLiteral("...");
    else if (esCaption == QLatin1String("...") && eoPicture_Original)
        text.clear();
    if (text.isEmpty())
        return;

    // A size of zero or below means the program's default font size.
    const qint64 size = eiTextSize >= 1 ? eiTextSize : modControls::Control_DefaultFontSize();
    // A bare "..." on a button without an icon name is drawn bold.
    const bool bold = ebBold || (text == QLatin1String("...") && esIconName.isEmpty());
    const QFont font = modControls::Control_Font(modControls::Control_DefaultFontName(), size, bold);
    Color colour;
    if (isEnabled())
        colour = ebMousePressedDown ? eiPressedColor : eiTextColor;
    else
        colour = modColors::Color_Gray(-1);

    const QFontMetricsF metrics(font);
    const qint64 ascent = qint64(std::trunc(metrics.ascent()));
    // The ascent is centred and the baseline moved one pixel up. Height 24 with ascent 13 gives
    // (24 − 13) × 0.5 + 13 − 1 = 17.5, truncated to 17.
    const qint64 y = qint64(std::trunc((height() - ascent) * 0.5 + ascent - 1));
    qint64 x = 0;
    if (IsCentered())
        x = qint64(std::trunc((width() - std::trunc(metrics.horizontalAdvance(text))) * 0.5));
    else
        x = (eoPicture_Original ? eoPicture_Original->width() : 0) + eiAbstandLeft_Icon + eiAbstandLeft_Text;
    // A caption wider than the button would give x at or below zero; it is held at 1 instead.
    if (x <= 1)
        x = 1;
    g.setFont(font);
    g.setPen(ToQColor(colour));
    g.drawText(QPointF(qreal(x), qreal(y)), text);
    eoLastDrawn.text = text;
    eoLastDrawn.textPos = QPoint(int(x), int(y));
    eoLastDrawn.textColor = ToQColor(colour);
}

void btnButton::Draw_Marker(QPainter& g) {
    if (eiMarkerColor == modColors::Color_None())
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(ToQColor(ebMousePressedDown ? eiPressedColor : eiMarkerColor));
    // An 8-pixel dot 3 pixels in from the top and right edges; while pressed it takes the pressed
    // colour.
    g.drawEllipse(QRectF(width() - 11, 3, 8, 8));
    g.restore();
}

bool btnButton::Event_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // A right click, or a left click with Meta held, is ignored so the event travels on to the
    // owner.
    if (button == Qt::RightButton || (button == Qt::LeftButton && modifiers.testFlag(Qt::MetaModifier)))
        return false;  // a contextual click
    ebMousePressedDown = true;
    repaint();  // at once, so that the pressed look shows before the release
    return true;
}

void btnButton::Event_MouseUp(qint64 x, qint64 y) {
    ebMousePressedDown = false;
    Invalidate();
    // The bounds are inclusive, so a release exactly on the right or bottom edge still acts, while
    // a release after dragging off the button does not.
    if (x >= 0 && x <= width() && y >= 0 && y <= height())
        DoAction();
}

void btnButton::Event_MouseEnter() {
    // Entering or leaving clears a press, so a drag out and back in no longer shows the pressed
    // look.
    ebMousePressedDown = false;
    if (!ebMouseOverButton)
        DoMouseEnter();
}

void btnButton::Event_MouseExit() {
    ebMousePressedDown = false;
    if (ebMouseOverButton)
        DoMouseExit();
}

bool btnButton::event(QEvent* event) {
    // When ChainKey_Event reports a Tab key event, it reaches DoKeyDown as "\t" and counts as
    // handled before the base class sees it.
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { DoKeyDown(QStringLiteral("\t")); }))
        return true;
    return cnvCanvas::event(event);
}

bool btnButton::focusNextPrevChild(bool) {
    return true;  // only the program's chain moves the focus
}

void btnButton::paintEvent(QPaintEvent*) {
    // Paints are skipped during an update batch, except while pressed so the press still shows.
    if (!ebMousePressedDown && eiUpdate_Counter >= 1)
        return;
    // The scale is reset on every paint; a widget that is its own window keeps 1.0.
    edGraphicsBackingScaleFactor = 1.0;
    if (QWidget* top = window(); top && top != this)
        edGraphicsBackingScaleFactor = modExtends::GraphicsBackingScaleFactor(top);
    QPainter g(this);
    // An OnPaint that returns true replaces all drawing, and eoLastDrawn then keeps the previous
    // paint's record.
    if (OnPaint && OnPaint(g))
        return;
    Draw(g);
}

void btnButton::enterEvent(QEnterEvent* event) {
    Event_MouseEnter();
    cnvCanvas::enterEvent(event);
}

void btnButton::leaveEvent(QEvent* event) {
    Event_MouseExit();
    cnvCanvas::leaveEvent(event);
}

void btnButton::mousePressEvent(QMouseEvent* event) {
    if (Event_MouseDown(event->button(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

void btnButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release is ignored only when nothing is pressed and the button is not the left one. A left
    // release still reaches Event_MouseUp after the press was cleared by leaving and re-entering.
    if (!ebMousePressedDown && event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
    event->accept();
}

void btnButton::keyPressEvent(QKeyEvent* event) {
    if (DoKeyDown(modControls::KeyText(event)))
        event->accept();
    else
        event->ignore();
}

void btnButton::focusInEvent(QFocusEvent* event) {
    DoGotFocus();
    cnvCanvas::focusInEvent(event);
}

void btnButton::focusOutEvent(QFocusEvent* event) {
    DoLostFocus();
    cnvCanvas::focusOutEvent(event);
}

// ---------------------------------------------------------------- tool buttons

btnButton_Toolbutton::btnButton_Toolbutton(QWidget* parent) : btnButton(parent) {}

void btnButton_Toolbutton::Init() {
    btnButton::Init();
    // Without the frame, an idle tool button has no border and a hovered one gets the tinge
    // border.
    ebShowBorder = false;
}

void btnButton_Toolbutton::Draw_Icon(QPainter& g) {
    if (isEnabled()) {
        btnButton::Draw_Icon(g);
        return;
    }
    // Without a frame the icon alone tells the state; grey alone leaves a
    // grey icon looking the same.
    g.save();
    g.setOpacity(0.4);
    btnButton::Draw_Icon(g);
    g.restore();
}

void btnButton_Toolbutton::EnabledPV(bool enabled) { Enabled(enabled); }

void btnButton_Toolbutton::Icon(const PictureRef& picture) {
    // Picture_Clear also empties the icon name, so Picture_Get returns null and no lookup replaces
    // the given picture. The 2x slot stays empty, so the 1x picture is used at every scale.
    Picture_Clear();
    eoPicture_Original = picture;
}

void btnButton_Toolbutton::IconPV(const PictureRef& picture) { Icon(picture); }

// A null picture2x makes Draw_Icon fall back to the 1x picture.
void btnButton_Toolbutton::IconSet(const PictureRef& picture, const PictureRef& picture2x) {
    Picture_Clear();
    eoPicture_Original = picture;
    eoPicture_Original_2x = picture2x;
}

btnToolButton::btnToolButton(QWidget* parent) : btnButton_Toolbutton(parent) {}
