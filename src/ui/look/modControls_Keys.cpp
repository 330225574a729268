// Key handling and the context menu of the program's text controls.
#include "FocusChain.h"
#include "WindowPlacement.h"
#include "modControls.h"
#include "system/modSystem.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace modControls {

namespace {

// Asks the control for its focus-chain kind through infNextFocusControl; any control that does not
// implement that interface counts as Other.
FocusKind KindOf(QWidget* control) {
    if (auto* own = dynamic_cast<infNextFocusControl*>(control))
        return own->FocusChain_Kind();
    return FocusKind::Other;
}

// Either platform multi-line editor counts as a text area, whatever focus kind it reports.
bool IsTextArea(QWidget* control) {
    return qobject_cast<QTextEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
}

// True only for a multi-line editor whose Tab types a tab character (tabChangesFocus off). A line
// edit or any other widget answers false, so KeyDown_TextEdit moves the focus on Tab for them.
bool AcceptsTabs(QWidget* control) {
    if (auto* edit = qobject_cast<QTextEdit*>(control))
        return !edit->tabChangesFocus();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return !edit->tabChangesFocus();
    return false;
}

// One view of the three text controls of the platform.
class TextAccess {
public:
    // Each qobject_cast gives nullptr for the other kinds, so at most one editor pointer is set;
    // eoControl serves only the enabled test. Callers check Valid() first, because the text
    // members fall through to eoPlain when the other two are null.
    explicit TextAccess(QWidget* control)
        : eoLine(qobject_cast<QLineEdit*>(control)),
          eoText(qobject_cast<QTextEdit*>(control)),
          eoPlain(qobject_cast<QPlainTextEdit*>(control)),
          eoControl(control) {}

    bool Valid() const { return eoLine || eoText || eoPlain; }
    bool Enabled() const { return eoControl->isEnabled(); }
    bool ReadOnly() const {
        if (eoLine)
            return eoLine->isReadOnly();
        return eoText ? eoText->isReadOnly() : eoPlain->isReadOnly();
    }
    // A password-masked field never hands its text out.
    bool Masked() const { return eoLine && eoLine->echoMode() != QLineEdit::Normal; }
    QString Text() const {
        if (eoLine)
            return eoLine->text();
        return eoText ? eoText->toPlainText() : eoPlain->toPlainText();
    }
    // For the two multi-line editors the selection is read from a copy of the current text cursor,
    // as plain text.
    QString SelectedText() const {
        if (eoLine)
            return eoLine->selectedText();
        return Cursor().selection().toPlainText();
    }
    bool HasSelection() const { return eoLine ? eoLine->hasSelectedText() : Cursor().hasSelection(); }
    void SelectAll() {
        if (eoLine)
            eoLine->selectAll();
        else if (eoText)
            eoText->selectAll();
        else
            eoPlain->selectAll();
    }
    // A line edit's insert() replaces its selection, or inserts at the cursor when there is none.
    // The multi-line editors work on a cursor copy, which must be set back with setTextCursor or
    // the widget's cursor would not follow the change. An empty text simply deletes the selection,
    // as cut and delete use it.
    void ReplaceSelection(const QString& text) {
        if (eoLine) {
            eoLine->insert(text);
            return;
        }
        QTextCursor cursor = Cursor();
        cursor.insertText(text);
        if (eoText)
            eoText->setTextCursor(cursor);
        else
            eoPlain->setTextCursor(cursor);
    }

private:
    // Returns a copy: changes to it move nothing until it is set back on the editor.
    QTextCursor Cursor() const { return eoText ? eoText->textCursor() : eoPlain->textCursor(); }

    QLineEdit* eoLine;
    QTextEdit* eoText;
    QPlainTextEdit* eoPlain;
    QWidget* eoControl;
};

// Decides whether the paste item is enabled: a clipboard holding only non-text data, or an empty
// string, disables it.
bool ClipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return true;  // the clipboard cannot be asked: offer the item
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return false;  // an empty clipboard
    return data->hasText() && !data->text().isEmpty();
}

// Copy and cut write through here; without a clipboard the text is dropped and nothing is
// reported.
void WriteClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The object name given here is the only thing TextEditControl_ContextualMenuAction matches on, so
// it must be one of the five "edit_" names. An empty icon name leaves the item without an icon.
QAction* AddItem(QMenu* base, const QString& caption, const QString& name, const QString& iconName, bool enabled) {
    QAction* item = base->addAction(caption);
    item->setObjectName(name);
    if (!iconName.isEmpty())
        modExtends::Icon_SetCommandIconName(item, iconName);
    item->setEnabled(enabled);
    return item;
}

}  // namespace

bool PushButton_Usable(QWidget* control) {
    auto* button = qobject_cast<QPushButton*>(control);
    if (!button || !button->isEnabled())
        return false;
    // A window that is not shown yet still counts: what matters is that
    // neither the button nor a container up to its window is hidden.
    if (button->isWindow())
        return button->isVisible();
    return button->isVisibleTo(button->window());
}

// Tries "btnOK" first, then "btnNext"; a control of that name that is no push button counts as
// absent. Example: btnOK hidden and btnNext usable gives btnNext clicked and Pushed; both hidden
// gives Unusable; only a label named btnOK gives Missing.
ConfirmPush PushConfirmButton(QWidget* window) {
    if (!window)
        return ConfirmPush::Missing;
    bool found = false;
    for (const QString& name : {QStringLiteral("btnOK"), QStringLiteral("btnNext")}) {
        QWidget* control = FindControl(window, name);
        if (!qobject_cast<QPushButton*>(control))
            continue;
        found = true;
        if (PushButton_Usable(control)) {
            static_cast<QPushButton*>(control)->click();
            return ConfirmPush::Pushed;
        }
    }
    return found ? ConfirmPush::Unusable : ConfirmPush::Missing;
}

// Only the first character counts: code 13 (Return) or 3 (Enter as KeyText produces it). The
// control is not consulted.
bool KeyDown_IsEnter(QWidget* control, const QString& key) {
    Q_UNUSED(control);
    if (key.isEmpty())
        return false;
    const char16_t code = key.at(0).unicode();
    return code == 13 || code == 3;
}

// The order matters. Control+Return is tested before the text-area check, so even a multi-line
// editor confirms its window. A plain Return in a text area, memo box, editable list or pop-up
// goes back unhandled to the control. Blanking the key to the character with code 0 tells the
// caller the key was used up.
bool KeyDown_TextEdit(QWidget* control, QString& key) {
    if (!control)
        return false;
    if (!KeyDown_IsEnter(control, key)) {
        if (key.isEmpty() || key.at(0).unicode() != 9)
            return false;
        if (AcceptsTabs(control))
            return false;
        modExtends::SetNextFocus(control, false, true, false);
        key = QString(QChar(0));
        return true;
    }
    // Control+Return confirms the window. A confirming button that is there
    // but hidden or disabled is never pushed, and the key is then consumed
    // rather than taken as a plain Return.
    if (KeyState::ControlKey() && PushConfirmButton(control->window()) != ConfirmPush::Missing)
        return true;
    // Text areas and memo boxes keep Return for a new line.
    if (IsTextArea(control) || KindOf(control) == FocusKind::MemoBox)
        return false;
    const FocusKind kind = KindOf(control);
    // Editable lists and pop-ups also get Return back unhandled.
    if (kind == FocusKind::EditList || kind == FocusKind::Popup)
        return false;
    // Every other kind, such as a single-line field, walks the focus on and the key is blanked.
    modExtends::SetNextFocus(control, true, false, true);
    key = QString(QChar(0));
    return true;
}

// A null event gives an empty text, which no key test matches.
QString KeyText(const QKeyEvent* event) {
    if (!event)
        return QString();
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Enter:
        return QString(QChar(3));
    // The navigation keys by their one-character codes, as the controls test them.
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    default:
        // Every function key maps to the same code 16, so a caller cannot tell F1 from F2 by this
        // text.
        if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35)
            return QString(QChar(16));
        // Any other key yields what the platform typed, which is empty for a bare modifier.
        return event->text();
    }
}

// Uses KeyDown_TextEdit, bound to the same control, as the key step.
bool TextEdit_KeyEvent(QWidget* control, QKeyEvent* event) {
    return TextEdit_KeyEvent(control, event, [control](QString& key) { return KeyDown_TextEdit(control, key); });
}

// The masked copy and cut test runs before the chain-key filter, so those keys are swallowed
// whatever keyDown would do.
bool TextEdit_KeyEvent(QWidget* control, QKeyEvent* event, const std::function<bool(QString& key)>& keyDown) {
    if (!control || !event || !keyDown)
        return false;
    // A password-masked field never hands its text out: the platform's cut
    // would still delete the text, so both keys are swallowed there.
    if (TextAccess(control).Masked() && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        event->accept();
        return true;
    }
    // Only Tab, Backtab, Return and Enter reach keyDown; any other key answers false so the
    // control handles it itself.
    if (!modExtends::IsChainKey(event, modExtends::ChainKeys::TabAndEnter))
        return false;
    // The event's modifiers stay pinned until this function returns, so a Control test inside
    // keyDown (as KeyDown_TextEdit makes) sees the event's keys rather than the keyboard's present
    // state.
    KeyState::ScopedKeyModifiers pinned(KeyState::PressModifiers(event));
    QString text = KeyText(event);
    // keyDown may blank the text, but only its true or false reaches the caller.
    return keyDown(text);
}

// Example: a read-only field with text and no selection gets copy (enabled, since it copies the
// whole text) and select all; cut, paste and delete are left out. A masked writeable field gets
// paste, delete and select all.
bool TextEditControl_ConstructContextualMenu(QWidget* control, QMenu* base) {
    if (!control || !base)
        return false;
    TextAccess text(control);
    if (!text.Valid())
        return false;
    const bool enabled = text.Enabled();
    const bool writeable = enabled && !text.ReadOnly();
    const bool selection = text.HasSelection();
    const bool masked = text.Masked();

    if (writeable && !masked)
        AddItem(base, QStringLiteral("&Ausschneiden"), QStringLiteral("edit_cut"), QStringLiteral("cmdIconName_Cut"),
                selection);
    if (!masked)
        AddItem(base, QStringLiteral("&Kopieren"), QStringLiteral("edit_copy"), QStringLiteral("cmdIconName_Copy"),
                selection || (enabled && !text.Text().isEmpty()));
    if (writeable)
        AddItem(base, modSystem::System_Text(QStringLiteral("E&insetzen|E&infügen")), QStringLiteral("edit_paste"),
                QStringLiteral("cmdIconName_Paste"), ClipboardHasText());
    if (writeable)
        AddItem(base, QStringLiteral("&Löschen"), QStringLiteral("edit_delete"), QString(), selection);
    // The separator is always added, even when select all is the only item after it.
    base->addSeparator();
    AddItem(base, QStringLiteral("&Alles markieren"), QStringLiteral("edit_selall"), QString(), enabled);
    return true;
}

// Masked cut and copy still answer true, so the item is taken without effect. Copy with no
// selection in an enabled, non-empty field selects all first, so the whole text is copied and
// stays selected. Paste without a clipboard inserts an empty text, deleting the selection. Unknown
// names answer false, leaving other items to the caller.
bool TextEditControl_ContextualMenuAction(QWidget* control, QAction* item) {
    if (!control || !item)
        return false;
    TextAccess text(control);
    if (!text.Valid())
        return false;
    const QString name = item->objectName();
    if (name == QLatin1String("edit_cut")) {
        if (!text.Masked()) {
            WriteClipboard(text.SelectedText());
            text.ReplaceSelection(QString());
        }
        return true;
    }
    if (name == QLatin1String("edit_copy")) {
        if (!text.Masked()) {
            if (text.Enabled() && !text.HasSelection() && !text.Text().isEmpty())
                text.SelectAll();
            WriteClipboard(text.SelectedText());
        }
        return true;
    }
    if (name == QLatin1String("edit_paste")) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        text.ReplaceSelection(clipboard ? clipboard->text() : QString());
        return true;
    }
    if (name == QLatin1String("edit_delete")) {
        text.ReplaceSelection(QString());
        return true;
    }
    if (name == QLatin1String("edit_selall")) {
        text.SelectAll();
        return true;
    }
    return false;
}

}  // namespace modControls
