/*
 * Implements an editable combo box whose rows and edit text are managed separately. Adding,
 * inserting, clearing and sorting rows save and restore the edit text, so changing the list does
 * not alter what was typed. The constructor routes index and text changes into ChangeRule, which
 * compares case-insensitively with esLastText to decide whether a change is real. Typed keys go
 * through Event_KeyDown, which offers OnKeyDown first and then completes when the typed prefix
 * fits exactly one row. Text_Focus can map a single key to a row through Map_Key, and the box
 * builds its own clipboard menu in place of the line edit's.
 */
#include "edtList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "ListKeys.h"
#include "core/text/modConvert.h"
#include "core/values/Exceptions.h"
#include "system/modSystem.h"
#include "ui/look/modControls.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

bool StartsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool Equal(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Items are told apart later by object name, not by caption.
QAction* AddItemTo(QMenu* menu, const QString& caption, const QString& name, bool enabled) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setEnabled(enabled);
    return item;
}

}  // namespace

edtList::edtList(QWidget* parent) : QComboBox(parent) {
    // This must come before lineEdit() is used below, since a non-editable QComboBox has no line
    // edit.
    setEditable(true);
    // Only the box's own completion runs.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    // The box's own menu, not the line edit's.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { Event_Change(); });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString&) { Event_TextChanged(); });
}

void edtList::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    setEditText(QString());
    modControls::InitControl(this);
}

void edtList::showEvent(QShowEvent* event) {
    Open();
    QComboBox::showEvent(event);
}

QStringList edtList::Rows() const {
    QStringList rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i) rows.append(itemText(i));
    return rows;
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

qint64 edtList::ListFind(const QString& text) const {
    // Searches from the last row back, so with duplicates the highest index is returned. Matching
    // ignores case, so "Abc" finds "ABC".
    for (int i = count() - 1; i >= 0; --i)
        if (Equal(itemText(i), text))
            return i;
    return -1;
}

void edtList::AddItem(const QString& text, bool allowDuplicates) {
    if (!allowDuplicates && ListFind(text) >= 0)
        return;
    // Adding to an empty box can move the current index and so replace the edit text; saving and
    // restoring keeps what was typed.
    const QString keep = currentText();
    addItem(text);
    setEditText(keep);
}

void edtList::InsertItem(qint64 position, const QString& text, bool allowDuplicates) {
    if (!allowDuplicates && ListFind(text) >= 0)
        return;
    const QString keep = currentText();
    insertItem(int(position), text);
    setEditText(keep);
}

void edtList::AddStrings(const QStringList& texts, bool allowDuplicates) {
    // Example: texts {"a","A"} with allowDuplicates false on an empty box adds both rows, since
    // each is compared only with the existing rows.
    QStringList add;
    if (allowDuplicates) {
        add = texts;
    } else {
        // Compared with the rows present before the call only.
        for (const QString& text : texts)
            if (ListFind(text) < 0)
                add.append(text);
    }
    if (add.isEmpty())
        return;
    const QString keep = currentText();
    addItems(add);
    setEditText(keep);
}

void edtList::AddItems(const QString& text, const QString& separator, bool allowDuplicates) {
    if (text.isEmpty())
        return;
    // An empty separator makes the whole text one row. Otherwise "x;y;;z" with ";" gives four
    // rows, one of them empty.
    AddStrings(separator.isEmpty() ? QStringList{text} : text.split(separator), allowDuplicates);
}

void edtList::AddValues(const CNamedValues* values, bool useValues, bool allowDuplicates) {
    if (!values)
        return;
    QStringList texts;
    // The loop runs up to Last() inclusive.
    for (qint64 i = 0; i <= values->Last(); ++i)
        texts.append(useValues ? values->Value(i).StringValue() : values->Name(i));
    AddStrings(texts, allowDuplicates);
}

void edtList::CopyItemsFrom(edtList* other, bool clearFirst) {
    if (!other)
        return;
    if (clearFirst)
        ClearItems();
    // Rows are copied with duplicates allowed, so repeats from the other list and rows already
    // present are both kept.
    AddStrings(other->Rows(), true);
}

void edtList::ClearItems() {
    const QString keep = currentText();
    clear();
    setEditText(keep);
}

void edtList::SortItems() {
    QStringList rows = Rows();
    // The stable sort keeps case variants in their previous order, and the box is empty again
    // before they are re-added. Example: "b","B","a" becomes "a","b","B".
    std::stable_sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    ClearItems();
    AddStrings(rows, false);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

QString edtList::SelText() const {
    return lineEdit() ? lineEdit()->selectedText() : QString();
}

void edtList::SelText(const QString& text) {
    QLineEdit* edit = lineEdit();
    const QString current = edit->text();
    // Replaces the selection, or inserts at the caret when nothing is selected, then puts the
    // caret after the inserted text. Example: "abcd" with "bc" selected and text "X" gives "aXd"
    // with the caret at 2.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    edit->setText(current.left(start) + text + current.mid(start + length));
    edit->setCursorPosition(start + int(text.size()));
}

void edtList::SetText(const QString& text) {
    setEditText(text);
}

void edtList::SelectAll() {
    if (lineEdit())
        lineEdit()->selectAll();
}

void edtList::Copy() {
    modSystem::Clipboard_WriteText(SelText());
}

void edtList::Paste() {
    // Replaces the whole edit text, unlike the menu's paste, which replaces only the selection.
    setEditText(modSystem::Clipboard_ReadText());
}

qint64 edtList::Text_CountLeft(const QString& prefix) const {
    if (prefix.isEmpty())
        return count();
    // A count of exactly one is what Event_KeyDown needs before it completes.
    qint64 hits = 0;
    for (int i = 0; i < count(); ++i)
        if (StartsWith(itemText(i), prefix))
            ++hits;
    return hits;
}

void edtList::Text_Select(const QString& prefix) {
    if (prefix.isEmpty())
        return;
    // The first matching row in list order wins, and its full text replaces the edit text.
    for (int i = 0; i < count(); ++i)
        if (StartsWith(itemText(i), prefix)) {
            setCurrentIndex(i);
            setEditText(itemText(i));
            return;
        }
}

void edtList::Text_Focus(const QString& text, bool mapKey) {
    setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty() && isEnabled()) {
        // Only single characters are mapped, and a value starting with QChar(127) empties the
        // field instead.
        QString value = mapKey && text.size() == 1 ? Map_Key(text) : text;
        if (value.startsWith(QChar(127)))
            value.clear();
        setEditText(value);
    }
    if (lineEdit()) {
        lineEdit()->deselect();
        lineEdit()->setCursorPosition(int(currentText().size()));
    }
}

bool edtList::Writeable() const {
    return isVisible() && isEnabled();
}

QString edtList::Map_Key(const QString& key) const {
    const QStringList rows = Rows();
    auto has = [&rows](const QString& text) {
        return std::any_of(rows.begin(), rows.end(), [&](const QString& row) { return Equal(row, text); });
    };
    if (has(QStringLiteral("gut")) && has(QStringLiteral("genügend"))) {
        if (Equal(key, QStringLiteral("g")))
            return QStringLiteral("gut");
        if (Equal(key, QStringLiteral("e")))
            return QStringLiteral("genügend");
    }
    if (has(QStringLiteral("I")) && has(QStringLiteral("II"))) {
        if (key == QLatin1String("0"))
            return QStringLiteral(" ");
        if (key == QLatin1String("1"))
            return QStringLiteral("I");
        if (key == QLatin1String("2"))
            return QStringLiteral("II");
        if (key == QLatin1String("3"))
            return QStringLiteral("III");
        return key;
    }
    // "0" and anything AlphaToInt reads as positive come back unchanged.
    if (key == QLatin1String("0") || modConvert::AlphaToInt(key) > 0)
        return key;

    const QString lower = key.toLower();
    QString umlaut;
    // For a, o and u the matching umlaut is tried as well.
    if (lower == QLatin1String("a"))
        umlaut = QStringLiteral("ä");
    else if (lower == QLatin1String("o"))
        umlaut = QStringLiteral("ö");
    else if (lower == QLatin1String("u"))
        umlaut = QStringLiteral("ü");

    // First letters compare case-folded: "Ü" begins like "ü".
    auto begins = [](const QString& row, const QString& letter) {
        return !row.isEmpty() && !letter.isEmpty() && row.left(1).toCaseFolded() == letter.left(1).toCaseFolded();
    };
    int candidate = -1;
    // Without an umlaut, the first row starting with the key wins. With one, a row starting with
    // the umlaut wins at once; otherwise the last row starting with the plain letter is kept.
    // Example: rows "Alt","Arm" and key "a" give "Arm".
    for (int i = 0; i < rows.size(); ++i) {
        if (umlaut.isEmpty()) {
            if (begins(rows[i], key)) {
                candidate = i;
                break;
            }
        } else if (begins(rows[i], umlaut)) {
            candidate = i;
            break;
        } else if (begins(rows[i], key)) {
            candidate = i;
        }
    }
    if (candidate >= 0) {
        // If another, different row also starts with the umlaut, the bare umlaut is returned.
        // Example: rows "Äpfel","Ärger" and key "a" give "ä".
        if (!umlaut.isEmpty())
            for (int i = 0; i < rows.size(); ++i)
                if (i != candidate && begins(rows[i], umlaut) && !Equal(rows[i], rows[candidate]))
                    return umlaut;
        return rows[candidate];
    }
    // When no row starts with the letter, a row whose second word starts with it (or with its
    // umlaut) is taken. Example: key "m" matches "Dr Meier".
    for (const QString& row : rows) {
        const qsizetype blank = row.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString second = row.mid(blank + 1).section(QLatin1Char(' '), 0, 0);
        if (begins(second, key) || (!umlaut.isEmpty() && begins(second, umlaut)))
            return row;
    }
    return key;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void edtList::ChangeRule(bool fromList) {
    const QString text = currentText();
    // esLastText moves only on a case-insensitive change. Retyping "abc" as "ABC" raises no
    // OnValueChanged, and the old spelling is kept.
    const bool changed = !Equal(text, esLastText);
    if (changed) {
        esLastText = text;
        if (OnValueChanged)
            OnValueChanged(fromList, !fromList);
    }
    // OnChange and OnTextChanged fire even when changed is false, and a list change also refits
    // the list width.
    if (fromList) {
        if (OnChange)
            OnChange(changed);
        List_SetFixWidth();
    } else if (OnTextChanged) {
        OnTextChanged(changed);
    }
    // The tooltip shows the last text that counted as a change.
    if (HelpTagWithValue)
        setToolTip(esLastText);
}

void edtList::Event_Change() {
    ChangeRule(true);
}

void edtList::Event_TextChanged() {
    ChangeRule(false);
}

bool edtList::Event_KeyDown(const QString& key) {
    if (OnKeyDown && OnKeyDown(key))
        return true;
    // From code 28 up, the key is tried for completion. If the current text plus the key prefixes
    // exactly one row, that row is taken and its untyped rest selected, so the next key overwrites
    // it. Example: rows "Bern","Basel", text "B", key "e": "Be" fits only "Bern", which is shown
    // with "rn" selected.
    if (ListsInternal::KeyCode(key) >= 28) {
        const QString candidate = currentText() + key;
        if (Text_CountLeft(candidate) == 1) {
            const int length = int(candidate.size());
            Text_Select(candidate);
            lineEdit()->setSelection(length, int(currentText().size()) - length);
            return true;
        }
    }
    // Enter is consumed here only when OnKeyEndOfLine returns true; otherwise it goes on to the
    // shared text-edit handling.
    if (modControls::KeyDown_IsEnter(this, key) && OnKeyEndOfLine && OnKeyEndOfLine(key))
        return true;
    QString shared = key;
    return modControls::KeyDown_TextEdit(this, shared);
}

bool edtList::event(QEvent* event) {
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { Event_KeyDown(QStringLiteral("\t")); }))
        return true;
    return QComboBox::event(event);
}

void edtList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Return/Enter travel as "\r" and code 3, as in every text control.
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? modControls::KeyText(event)
                                                                       : ListsInternal::KeyEventText(event);
    ListsInternal::KeyPress_Route(
        event, text, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] { QComboBox::keyPressEvent(event); });
}

void edtList::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A true result swallows the press, so the base combo box never handles it.
    if (OnMouseDown && OnMouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void edtList::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // The list width is refit on every focus gain as well as on list changes.
    List_SetFixWidth();
    if (GotFocus)
        GotFocus();
}

bool edtList::ContextualMenu_Construct(QMenu* menu) {
    if (!menu)
        return false;
    // A disabled box offers only Copy, which is then always enabled, and a disabled Select all.
    // Cut, paste and delete need the box enabled.
    const bool enabled = isEnabled();
    const bool selection = !SelText().isEmpty();
    bool clipboardText = true;
    try {
        clipboardText = !modSystem::Clipboard_ReadText().isEmpty();
    } catch (const RuntimeException&) {
        clipboardText = true;  // a clipboard that cannot be asked still offers paste
    }
    if (enabled)
        AddItemTo(menu, QStringLiteral("&Ausschneiden"), QStringLiteral("edit_cut"), selection);
    AddItemTo(menu, QStringLiteral("&Kopieren"), QStringLiteral("edit_copy"), !enabled || selection);
    if (enabled) {
        AddItemTo(menu, modSystem::System_Text(QStringLiteral("E&insetzen|E&infügen")), QStringLiteral("edit_paste"),
                  clipboardText);
        AddItemTo(menu, QStringLiteral("&Löschen"), QStringLiteral("edit_delete"), selection);
    }
    menu->addSeparator();
    AddItemTo(menu, QStringLiteral("&Alles markieren"), QStringLiteral("edit_selall"), enabled);
    // Always true, so the menu is shown even when every item in it is disabled.
    return true;
}

bool edtList::ContextualMenu_Action(QAction* item) {
    if (!item)
        return false;
    // Lower-casing makes the comparison with the lower-case names given above independent of case.
    const QString name = item->objectName().toLower();
    if (name == QLatin1String("edit_cut")) {
        modSystem::Clipboard_WriteText(SelText());
        SelText(QString());
    } else if (name == QLatin1String("edit_copy")) {
        // With no selection, the whole edit text is copied.
        modSystem::Clipboard_WriteText(SelText().isEmpty() ? currentText() : SelText());
    } else if (name == QLatin1String("edit_paste")) {
        // Replaces only the selection, or inserts at the caret.
        SelText(modSystem::Clipboard_ReadText());
    } else if (name == QLatin1String("edit_delete")) {
        SelText(QString());
    } else if (name == QLatin1String("edit_selall")) {
        SelectAll();
    } else {
        return false;
    }
    return true;
}

void edtList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (!ContextualMenu_Construct(&menu))
        return;
    // A dismissed menu yields null, which ContextualMenu_Action rejects.
    ContextualMenu_Action(menu.exec(event->globalPos()));
}

QWidget* edtList::GetNextFocusControl() {
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}
