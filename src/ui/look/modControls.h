#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "core/values/Color.h"

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

// Implemented by check boxes and radio buttons that keep blanks around their
// caption: the caption without them, for measuring.
class infCaptionControl {
public:
    virtual ~infCaptionControl() = default;
    virtual QString Caption() const = 0;
};

// What the program's own controls share: default font, text size and row
// height, the look's number and window background, the initialiser every own
// control runs when it opens, caption-fitted widths, the search by name, and
// the key handling and context menu of text controls.
namespace modControls {

// "System": the platform's system font (the application font).
QString Control_DefaultFontName();
// 0: the platform's standard size. Worked out on first use after a reset.
qint64 Control_DefaultFontSize();
// 21. Worked out on first use after a reset.
qint64 Control_DefaultRowHeight();
// A new positive scale factor resets the two defaults; 0 or less is ignored.
void GlobalScaleFactor(double factor);
// The current look: always 2015.
qint64 Style_Current();
// Dark: the system fill colour; light: Color_White.
Color Style_Current_WindowBackgroundColor();

// The QFont of the default name and size (size 0: the application font's size).
QFont Control_DefaultFont(bool bold = false);
// The font of a name ("System" or empty: the application font) and a size in points (0: standard).
QFont Control_Font(const QString& name, qint64 size, bool bold = false);

// Applies the defaults by kind: push button (24 high becomes 20), label, text
// field or area, combo box, pop-up menu (non-editable combo box), list box (row
// height 21), radio button and check box (18 high) take the "System" font at
// the default size. Other kinds and nullptr are left unchanged.
void InitControl(QWidget* control);

// Width fitting the caption of a label (margin 0), check box or radio button
// (margin 20): measured caption + " " truncated, + margin + 5, at most the
// maximum; 0 when it cannot be worked out (other kinds, empty caption, height
// below 1, maximum below 1 after a 0 maximum took the parent's width).
qint64 Control_WidthByCaption(QWidget* control, qint64 maxWidth);
void Control_ResizeWidthByCaption(QWidget* control, qint64 maxWidth);

// The first control of the window (depth-first creation order) whose object
// name equals the name without regard to case; nullptr when none or no window.
QWidget* FindControl(QWidget* window, const QString& name);

// Start-up hooks of other platforms: no effect here.
void GTK3_GlobalStyleCSS();
void Windows_D2D_SoftwareRendering();

// True when the control is a push button that a keyboard shortcut may push:
// enabled, and neither it nor a container up to its window hidden (a window
// that is not shown yet still counts). No key path pushes any other button.
bool PushButton_Usable(QWidget* control);

// What PushConfirmButton did.
enum class ConfirmPush {
    Pushed,    // "btnOK", or else "btnNext", was pushed
    Unusable,  // the window has one of them, but none is usable: nothing was pushed
    Missing,   // the window has neither push button (or there is no window)
};
// Confirms the window by keyboard: pushes its push button "btnOK" when that is
// usable (PushButton_Usable), else its "btnNext" when that is usable.
ConfirmPush PushConfirmButton(QWidget* window);

// Key handling of text controls. Keys are texts: Tab "\t", Return "\r",
// Enter "\x03" (see KeyText).
bool KeyDown_IsEnter(QWidget* control, const QString& key);
// Tab moves the focus (selectAll), Return/Enter moves it as an Enter walk or,
// with Control held, confirms the window (PushConfirmButton; the key stays as
// it was). A window whose "btnOK"/"btnNext" exist but are hidden or disabled
// has the key consumed without effect; one with neither button walks as by
// Return. Returns true when handled; a moved focus replaces the key by the
// character with code 0.
bool KeyDown_TextEdit(QWidget* control, QString& key);
// The key text of a key event: "\t" for Tab and Backtab, "\r" for Return,
// "\x03" for Enter, the codes 1 Home, 4 End, 11 Page Up, 12 Page Down,
// 28 to 31 Left, Right, Up, Down and 16 for function keys, otherwise the
// event's text.
QString KeyText(const QKeyEvent* event);
// Convenience for the text controls' event(): runs KeyDown_TextEdit for Tab,
// Backtab, Return and Enter with the event's modifiers pinned; true when handled.
// In a password-masked field it also swallows the copy and cut keys (Ctrl+C,
// Ctrl+X), which must do nothing there.
bool TextEdit_KeyEvent(QWidget* control, QKeyEvent* event);
// The same for a control with a key step of its own (window handlers before
// the shared handling): keyDown takes the place of KeyDown_TextEdit. The
// masked field's copy and cut keys are swallowed before keyDown is asked.
bool TextEdit_KeyEvent(QWidget* control, QKeyEvent* event, const std::function<bool(QString& key)>& keyDown);

// Appends the German text-field items (cut, copy, paste, delete, separator,
// select all) to the menu; items are named "edit_cut", "edit_copy",
// "edit_paste", "edit_delete", "edit_selall". A password-masked field offers no
// cut and no copy. False for nullptr arguments or a control that is no text control.
bool TextEditControl_ConstructContextualMenu(QWidget* control, QMenu* base);
// Carries out the chosen item; true when its name is one of the five.
bool TextEditControl_ContextualMenuAction(QWidget* control, QAction* item);

}  // namespace modControls
