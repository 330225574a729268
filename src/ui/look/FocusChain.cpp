/*
 * Moves the keyboard focus along the program's own Tab chain instead of Qt's. A key press reaches
 * ChainKey_Event, which pins that press's modifiers in KeyState while its handler runs.
 * SetNextFocus then walks from the control: first its GetNextFocusControl answer, then the
 * window's controls sorted by FocusOrderKey and reversed while Shift is in force. It offers each
 * candidate to SetNextFocus_TryControl until one takes the focus or a push button is clicked.
 * TryControl shows the target's page before SetFocus_TextEndOwnControls gives it the focus.
 */
#include "FocusChain.h"

#include "advPageHeader.h"
#include "modControls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

// Reads the stored index of the QWidget this interface is mixed into; for an object that is no
// QWidget the cast gives nullptr and TabIndex_Stored answers 0.
qint64 infNextFocusControl::FocusChain_TabIndex() const {
    return modExtends::TabIndex_Stored(dynamic_cast<const QWidget*>(this));
}

void infNextFocusControl::FocusChain_TextFocus() {
    if (auto* widget = dynamic_cast<QWidget*>(this))
        widget->setFocus(Qt::TabFocusReason);
}

namespace KeyState {

namespace {
// Shared by every ScopedKeyModifiers: while ebPinned is set, Current answers eoPinned instead of
// asking the platform.
bool ebPinned = false;
Qt::KeyboardModifiers eoPinned;
}  // namespace

// Pinned modifiers win, so a walk started by a key press sees that press's modifiers rather than
// whatever the keyboard reports at query time.
Qt::KeyboardModifiers Current() {
    if (ebPinned)
        return eoPinned;
    return QGuiApplication::queryKeyboardModifiers();
}

bool ShiftKey() { return Current().testFlag(Qt::ShiftModifier); }
bool ControlKey() { return Current().testFlag(Qt::ControlModifier); }

// Backtab is how Qt delivers Shift+Tab; adding Shift makes ShiftKey true for it, so the walk runs
// backward even when the event lacks the flag.
Qt::KeyboardModifiers PressModifiers(const QKeyEvent* press) {
    Qt::KeyboardModifiers modifiers = press->modifiers();
    if (press->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

// Saves the outer pin, flag and modifiers, so nested scopes restore it in reverse order; the
// innermost scope's modifiers are in force.
ScopedKeyModifiers::ScopedKeyModifiers(Qt::KeyboardModifiers modifiers)
    : ebHadPrevious(ebPinned), eoPrevious(eoPinned) {
    ebPinned = true;
    eoPinned = modifiers;
}

ScopedKeyModifiers::~ScopedKeyModifiers() {
    ebPinned = ebHadPrevious;
    eoPinned = eoPrevious;
}

}  // namespace KeyState

namespace modExtends {

namespace {

infNextFocusControl* Own(QWidget* control) { return dynamic_cast<infNextFocusControl*>(control); }

FocusKind KindOf(QWidget* control) {
    if (auto* own = Own(control))
        return own->FocusChain_Kind();
    return FocusKind::Other;
}

// The page of a page panel that holds the control, with its panel.
QWidget* EnclosingPage(QWidget* control, QStackedWidget** panel) {
    // Walks from the control itself up to, but not including, its window and answers the first
    // item whose parent is a QStackedWidget, the page; a control that is itself a page answers
    // itself. panel may be nullptr.
    QWidget* window = control ? control->window() : nullptr;
    for (QWidget* item = control; item && item != window; item = item->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(item->parentWidget())) {
            if (panel)
                *panel = stack;
            return item;
        }
    }
    return nullptr;
}

// The control's own visible flag: hidden pages of page panels do not count,
// so that a control on another page is a candidate (the walk shows its page).
bool OwnVisible(QWidget* control) {
    // Only each item's own hidden flag counts, and pages are skipped because every page but the
    // current one is hidden.
    QWidget* window = control->window();
    for (QWidget* item = control; item && item != window; item = item->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(item->parentWidget()))
            continue;
        if (item->isHidden())
            return false;
    }
    return true;
}

// Parts of composite controls (the edit line of a combo box, the viewport and
// scroll bars of a list or text area, the tab bar of a tab panel) are no
// controls of the window's list.
bool IsInnerPart(QWidget* widget, QWidget* window) {
    // Scroll bars and tab bars are parts wherever they sit; anything else is a part when an
    // ancestor below the window is a combo box, spin box or scrolling list or text area.
    // QScrollArea is excepted, so controls inside a plain scroll area stay candidates.
    if (qobject_cast<QScrollBar*>(widget) || qobject_cast<QTabBar*>(widget))
        return true;
    for (QWidget* item = widget->parentWidget(); item && item != window; item = item->parentWidget()) {
        if (qobject_cast<QComboBox*>(item) || qobject_cast<QAbstractSpinBox*>(item))
            return true;
        if (qobject_cast<QAbstractScrollArea*>(item) && !qobject_cast<QScrollArea*>(item))
            return true;
    }
    return false;
}

// Every kind listed is an own kind, so Own(target) is non-null wherever TryControl dereferences it
// after this test.
bool IsEnterStopClass(FocusKind kind) {
    switch (kind) {
    case FocusKind::Field:
    case FocusKind::List:
    case FocusKind::MemoBox:
    case FocusKind::Number:
    case FocusKind::PushButton:
    case FocusKind::CheckBox:
    case FocusKind::RadioButton:
    case FocusKind::Popup:
        return true;
    default:
        return false;
    }
}

bool IsPassedOverKind(QWidget* target) {
    const FocusKind kind = KindOf(target);
    if (kind == FocusKind::FieldKey || kind == FocusKind::CheckBox || kind == FocusKind::RadioButton ||
        kind == FocusKind::Popup)
        return true;
    if (qobject_cast<QCheckBox*>(target) || qobject_cast<QRadioButton*>(target))
        return true;
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && !combo->isEditable())
        return true;  // a pop-up menu
    if (qobject_cast<QLabel*>(target) || qobject_cast<QToolButton*>(target) || qobject_cast<QGroupBox*>(target) ||
        qobject_cast<QStackedWidget*>(target) || qobject_cast<QTabWidget*>(target))
        return true;
    if (auto* frame = qobject_cast<QFrame*>(target)) {
        const int shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return true;  // a separator
    }
    return false;
}

// Reaching "btncancel" pushes the window's "btnok", reaching "btnok" pushes
// it. A hidden or disabled OK button is never pushed: the walk then goes on to
// the next candidate.
bool PushButtonTry(QPushButton* target) {
    // Compared in lower case, so "btnOK" and "BtnOk" both match; any other name leaves ok at
    // nullptr and PushButton_Usable decides on that.
    const QString name = target->objectName().toLower();
    QPushButton* ok = nullptr;
    if (name == QLatin1String("btncancel"))
        ok = qobject_cast<QPushButton*>(modControls::FindControl(target->window(), QStringLiteral("btnok")));
    else if (name == QLatin1String("btnok"))
        ok = target;
    if (!modControls::PushButton_Usable(ok))
        return false;
    ok->setFocus(Qt::TabFocusReason);
    ok->click();
    return true;
}

struct Candidate {
    QString key;
    QWidget* control;
};

// Three phases: the control's GetNextFocusControl answer; then the sorted list after the control;
// then, wrapping, the list from its start up to and including the control itself. A window, or a
// control missing from the list such as an inner part, ends after the first phase.
void Walk(QWidget* control, bool byEnter, bool selectAll, bool enterStopOnly) {
    if (auto* own = Own(control)) {
        if (QWidget* next = own->GetNextFocusControl()) {
            if (SetNextFocus_TryControl(control, next, byEnter, selectAll, enterStopOnly))
                return;
        }
    }
    if (!control || control->isWindow())
        return;
    QWidget* window = control->window();
    std::vector<Candidate> list;
    // findChildren returns all descendants, so controls on every page and inside group boxes are
    // candidates.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsInnerPart(widget, window))
            list.push_back({FocusOrderKey(widget), widget});
    }
    if (list.empty())
        return;
    // Keys have fixed width, so text order is numeric order ("01020003" before "01020010"); the
    // stable sort keeps findChildren order among equal keys, e.g. several indices clamped to 9999.
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    // Reversing the whole list makes "after the control" mean earlier in tab order.
    if (KeyState::ShiftKey())
        std::reverse(list.begin(), list.end());

    qsizetype found = -1;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (list[size_t(i)].control == control) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    for (qsizetype i = found + 1; i < qsizetype(list.size()); ++i) {
        if (SetNextFocus_TryControl(control, list[size_t(i)].control, byEnter, selectAll, enterStopOnly))
            return;
    }
    // When the control is first, every other candidate was already tried above.
    if (found > 0) {
        for (qsizetype i = 0; i <= found; ++i) {
            if (SetNextFocus_TryControl(control, list[size_t(i)].control, byEnter, selectAll, enterStopOnly))
                return;
        }
    }
}

}  // namespace

// The first page answers 1, the third 3; 0 means no enclosing page.
qint64 PanelNumber(QWidget* control) {
    QStackedWidget* panel = nullptr;
    QWidget* page = EnclosingPage(control, &panel);
    return page ? qint64(panel->indexOf(page)) + 1 : 0;
}

qint64 TabIndex(QWidget* control) {
    if (!control)
        return 0;
    if (auto* own = Own(control))
        return own->FocusChain_TabIndex();
    return TabIndex_Stored(control);
}

qint64 TabIndex_Stored(const QWidget* control) {
    if (!control)
        return 0;
    // A set "TabIndex" property wins; toLongLong gives 0 for a value that is no number.
    const QVariant property = control->property("TabIndex");
    if (property.isValid())
        return property.toLongLong();
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return 0;
    // Only widget children before the control count, so a layout or other QObject child does not
    // shift it: children [layout, label, edit] give the edit 1.
    qint64 position = 0;
    for (const QObject* sibling : parent->children()) {
        if (sibling == control)
            return position;
        if (sibling->isWidgetType())
            ++position;
    }
    return 0;
}

QString FocusOrderKey(QWidget* control) {
    QWidget* parent = control->parentWidget();
    // Example: tab index 3 on the second page of a stack in the window gives parent page 2,
    // control 2, key "02020003". A control directly on the window gets 00 for its parent; values
    // are clamped to 0..99 and 0..9999 to keep eight digits.
    const qint64 parentPanel = (parent && parent != control->window()) ? PanelNumber(parent) : 0;
    return QStringLiteral("%1%2%3")
        .arg(int(qBound(qint64(0), parentPanel, qint64(99))), 2, 10, QLatin1Char('0'))
        .arg(int(qBound(qint64(0), PanelNumber(control), qint64(99))), 2, 10, QLatin1Char('0'))
        .arg(int(qBound(qint64(0), TabIndex(control), qint64(9999))), 4, 10, QLatin1Char('0'));
}

void SetNextFocus(QWidget* control, bool byEnter, bool selectAll, bool enterStopOnly) {
    try {
        Walk(control, byEnter, selectAll, enterStopOnly);
    } catch (...) {
        // The walk never reports to its caller; a focus change already made stays.
    }
}

// Any false answer lets the walk try its next candidate; true ends the walk.
bool SetNextFocus_TryControl(QWidget* control, QWidget* target, bool byEnter, bool selectAll, bool enterStopOnly) {
    if (!control || !target)
        return false;
    if (!target->isEnabled() || !OwnVisible(target))
        return false;
    const FocusKind kind = KindOf(target);
    if (enterStopOnly && IsEnterStopClass(kind) && !Own(target)->FocusChain_EnterStop())
        return false;
    if (IsPassedOverKind(target))
        return false;
    // A QPushButton is never just focused: without Enter it is skipped, with Enter only
    // PushButtonTry can accept it.
    if (auto* button = qobject_cast<QPushButton*>(target)) {
        if (!byEnter)
            return false;
        return PushButtonTry(button);
    }
    if (kind == FocusKind::PushButton)
        return false;
    if (target->focusPolicy() == Qt::NoFocus)
        return false;  // canvases and containers that take no focus

    // The page is switched only when the panel numbers differ; the target's number minus one is
    // the page index to show.
    const qint64 targetPanel = PanelNumber(target);
    if (targetPanel != PanelNumber(control)) {
        QStackedWidget* panel = nullptr;
        EnclosingPage(target, &panel);
        // A page panel with a header shows pages through the header, handing it the page's key
        // only when that page is visible and enabled; a plain stack is switched only when it is a
        // QTabWidget's page area.
        if (auto* own = qobject_cast<advPagePanel*>(panel); own && own->Header) {
            const Variant key = own->Header->Page_KeyOfPageIndex(targetPanel - 1);
            if (own->Header->Page_Visible(key) && own->Header->Page_Enabled(key))
                own->Header->Value(key);
        } else if (panel) {
            if (auto* tabs = qobject_cast<QTabWidget*>(panel->parentWidget()))
                tabs->setCurrentIndex(int(targetPanel - 1));
        }
    }
    SetFocus_TextEndOwnControls(target, selectAll);
    return true;
}

void SetFocus_TextEndOwnControls(QWidget* control, bool selectAll) {
    if (!control)
        return;
    if (auto* own = Own(control)) {
        // Single-line kinds may also select all their text, a MemoBox only gets the caret, and
        // every other kind and every Qt widget gets plain setFocus.
        switch (own->FocusChain_Kind()) {
        case FocusKind::Field:
        case FocusKind::List:
        case FocusKind::Number:
        case FocusKind::Date:
            own->FocusChain_TextFocus();
            if (selectAll)
                own->FocusChain_SelectAll();
            return;
        case FocusKind::MemoBox:
            own->FocusChain_TextFocus();
            return;
        default:
            break;
        }
    }
    control->setFocus(Qt::TabFocusReason);
}

bool FocusChain_KeyEvent(QWidget* control, QEvent* event) {
    if (!control || !event || event->type() != QEvent::KeyPress)
        return false;
    // Presses with Control or Alt are not consumed, so Qt or the window can still use them.
    if (static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // With all options off, Tab never pushes buttons, selects text or honours EnterStop; the
    // direction comes from the pinned Shift.
    return ChainKey_Event(event, ChainKeys::Tab, [control](QKeyEvent*) { SetNextFocus(control, false, false, false); });
}

bool IsChainKey(const QKeyEvent* press, ChainKeys keys) {
    const int key = press->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return true;
    // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one; both count only for
    // TabAndEnter.
    return keys == ChainKeys::TabAndEnter && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

bool ChainKey_Event(QEvent* event, ChainKeys keys, const std::function<void(QKeyEvent* press)>& handle) {
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    auto* press = static_cast<QKeyEvent*>(event);
    if (!IsChainKey(press, keys))
        return false;
    // The pin lasts until this function returns, so handle and everything it calls read the
    // press's modifiers; its destructor restores the earlier state even when handle throws.
    KeyState::ScopedKeyModifiers pinned(KeyState::PressModifiers(press));
    if (handle)
        handle(press);
    // Accepted and answered true even when handle is empty, so a chain key is always consumed.
    press->accept();
    return true;
}

}  // namespace modExtends
