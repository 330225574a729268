#pragma once

#include <QString>
#include <QtGlobal>
#include <Qt>
#include <functional>

class QEvent;
class QKeyEvent;
class QWidget;

// What the Tab-focus chain needs to know of the program's own controls. Qt
// consumes Tab and turns Shift+Tab into Backtab before a control sees them, so
// the program's controls override event() and focusNextPrevChild() and hand
// the keys to the chain (modExtends::FocusChain_KeyEvent or
// modControls::TextEdit_KeyEvent); only the chain moves the focus.
//
// The controls of the standard and list control libraries implement this
// interface; the chain finds it with dynamic_cast, so the dependency points
// from those libraries down to the look.

// The kind of a program control as the chain and the key handling tell them apart.
enum class FocusKind {
    Other,        // any other own control: the platform gives it the focus
    PushButton,   // btnPushButton: a candidate only for a Return/Enter walk
    CheckBox,     // chkCheckBox: never a stop
    RadioButton,  // radRadioButton: never a stop
    Field,        // edtField: single-line edit field
    MemoBox,      // edtMemoBox: multi-line, never selected by the walk
    Number,       // edtNumber
    Date,         // edtDate
    List,         // edtList: combo box with key completion
    ListBox,      // keyed list box, check list
    Popup,        // lstPopup: keyed pop-up menu, never a stop
    FieldKey,     // edtFieldKey: key field, never a stop
    EditList,     // lstEditList: editable grid
    ToolButton,   // btnToolButton
};

class infNextFocusControl {
public:
    virtual ~infNextFocusControl() = default;

    // The control the chain tries first; what the OnGetNextFocusControl handler
    // answers, nullptr when there is none.
    virtual QWidget* GetNextFocusControl() = 0;

    // The control's kind for the chain.
    virtual FocusKind FocusChain_Kind() const = 0;

    // The tab index: the control's position in the tab order among its siblings.
    // The default is modExtends::TabIndex_Stored of the control.
    virtual qint64 FocusChain_TabIndex() const;

    // EnterStop: a Return/Enter walk stops only at controls where it is true.
    // Controls without the property answer true (they are never passed over for it).
    virtual bool FocusChain_EnterStop() const { return true; }

    // Text_Focus with the empty text: focus, caret at the end of the text.
    // The default gives the control the keyboard focus.
    virtual void FocusChain_TextFocus();

    // Selects the whole text (after Text_Focus, when the walk asks for it).
    virtual void FocusChain_SelectAll() {}
};

namespace modExtends {

// Moves the focus from the control along the chain: its GetNextFocusControl
// first, then the window's controls sorted by panel number of the parent,
// own panel number and tab index ("PPCCTTTT"), backward while Shift is held,
// wrapping around. byEnter makes push buttons candidates (btnCancel pushes
// btnOK, btnOK is pushed; only a visible, enabled btnOK is ever pushed, see
// modControls::PushButton_Usable, else the walk goes on); selectAll selects
// the text of single-line edit controls; enterStopOnly passes over controls
// whose EnterStop is false.
// Never throws; a failure ends the walk quietly.
void SetNextFocus(QWidget* control, bool byEnter, bool selectAll, bool enterStopOnly);

// One try of the walk: true when the target took the focus or a confirming
// button was pushed.
bool SetNextFocus_TryControl(QWidget* control, QWidget* target, bool byEnter, bool selectAll,
                             bool enterStopOnly);

// Gives the control the focus, with the caret at the end of the text of the
// program's edit controls, or their whole text selected with selectAll.
void SetFocus_TextEndOwnControls(QWidget* control, bool selectAll);

// The panel number of a control: the page index + 1 of the page panel page
// (QStackedWidget, also inside a QTabWidget) that holds it; 0 when none does.
qint64 PanelNumber(QWidget* control);

// The tab index of a control: FocusChain_TabIndex of the program's controls,
// else TabIndex_Stored.
qint64 TabIndex(QWidget* control);

// The tab index a window gave a control: the dynamic property "TabIndex" when
// set, else the control's position among its parent's widget children. A
// control without a parent (or nullptr) answers 0.
qint64 TabIndex_Stored(const QWidget* control);

// The order key "PPCCTTTT" of a control.
QString FocusOrderKey(QWidget* control);

// For the key handlers of buttons and lists: a Tab or Backtab key press
// (without Control or Alt) moves the focus along the chain with all options off.
// Returns true when the event was consumed. Call it from event().
bool FocusChain_KeyEvent(QWidget* control, QEvent* event);

// The key presses a control takes in event(), before Qt's own focus handling
// sees them.
enum class ChainKeys {
    Tab,          // Tab and Backtab
    TabAndEnter,  // Tab, Backtab, Return and Enter
};
// True when the press is one of the keys.
bool IsChainKey(const QKeyEvent* press, ChainKeys keys);

// For a control's event(): when the event is a key press of the keys, runs
// handle with it while its modifiers are pinned (KeyState::PressModifiers),
// accepts it and answers true. Any other event: false, nothing runs.
bool ChainKey_Event(QEvent* event, ChainKeys keys, const std::function<void(QKeyEvent* press)>& handle);

}  // namespace modExtends

// The keyboard's modifier state as the chain and the key handling read it: the
// modifiers of the key event being handled (pinned by ScopedKeyModifiers), else
// the state that the platform reports now.
namespace KeyState {

Qt::KeyboardModifiers Current();
bool ShiftKey();
bool ControlKey();

// The modifiers a key press is handled with: its own, and Shift for Backtab
// even where the platform reports none.
Qt::KeyboardModifiers PressModifiers(const QKeyEvent* press);

class ScopedKeyModifiers {
public:
    explicit ScopedKeyModifiers(Qt::KeyboardModifiers modifiers);
    ~ScopedKeyModifiers();
    ScopedKeyModifiers(const ScopedKeyModifiers&) = delete;
    ScopedKeyModifiers& operator=(const ScopedKeyModifiers&) = delete;

private:
    bool ebHadPrevious;
    Qt::KeyboardModifiers eoPrevious;
};

}  // namespace KeyState
