/*
 * Builds one block of settings controls for a list of excluded keys and handles its user actions.
 * The constructor places a heading, a check list, a key field and four buttons at fixed offsets
 * from `top`, then binds each button's Action and the list's CellClick to a member. Typing and
 * pasting both go through Normalised, SettingsLists::Key_Check and Take, so both follow the same
 * rules. Load and Save only pass the list and the section name to SettingsLists; the host decides
 * when they run.
 */
#include "ExcludedKeyList.h"

#include "SettingsLists.h"
#include "core/text/modKeys.h"
#include "dlgSettingsFrame.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/messages/modMsgBoxes.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QRegularExpression>

ExcludedKeyList::ExcludedKeyList(QWidget* window, Texts texts, bool strict, int top, int listHeight)
    : eoWindow(window), eoTexts(std::move(texts)), ebStrict(strict) {
    using Frame = dlgSettingsFrame;
    // Worked example: with top 100 and listHeight 200, the list spans 124 to 324.
    const int listTop = top + 24;
    const int listBottom = listTop + listHeight;
    labSubtitle1 = Frame::Place(new labSubtitle(eoTexts.listHeading, window), "labSubtitle1", 20, top, 480, 20);
    Frame::SetBold(labSubtitle1);
    lstExclude = Frame::Place(new lstCheckBox(window), "lstExclude", 20, listTop, 250, listHeight);
    lstExclude->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstExclude->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    labLabel1 = Frame::Place(new labLabel(eoTexts.keyLabel, window), "labLabel1", 282, listTop, 220, 20);
    edtClassKey = Frame::Place(new edtField(window), "edtClassKey", 282, top + 46, 220, 22);
    btnAdd = Frame::Place(new btnPushButton(QStringLiteral("Hinzufügen"), window), "btnAdd", 282, top + 80, 220, 24);
    btnClipboard = Frame::Place(new btnPushButton(QStringLiteral("Aus Zwischenablage einfügen"), window),
                                "btnClipboard", 282, top + 116, 220, 24);
    // With that example listBottom is 324, so "Ausgewählten entfernen" sits at 300 and "Alle
    // entfernen" at 283. The buttons move with the list's height rather than with `top`.
    btnRemove = Frame::Place(new btnPushButton(QStringLiteral("Ausgewählten entfernen"), window), "btnRemove", 282,
                             listBottom - 77, 220, 24);
    btnRemoveAll = Frame::Place(new btnPushButton(QStringLiteral("Alle entfernen"), window), "btnRemoveAll", 282,
                                listBottom - 41, 220, 24);

    SettingsLists::KeyField_ReturnToAdd(*edtClassKey, *btnAdd);
    // The field's text is read when the button fires, not when the lambda is made.
    btnAdd->Action = [this] { Key_Add(edtClassKey->text()); };
    btnClipboard->Action = [this] { PasteFromClipboard(); };
    btnRemove->Action = [this] { Key_Remove(); };
    btnRemoveAll->Action = [this] { Key_RemoveAll(); };
    // All four coordinates are forwarded, and the handler's answer goes back to the list.
    lstExclude->CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstExclude_CellClick(row, column, x, y);
    };
}

void ExcludedKeyList::Load(CSettings& store) const {
    SettingsLists::Section_Load(store, eoTexts.section, *lstExclude, eoTexts.keyHeading);
}

void ExcludedKeyList::Save(CSettings& store) const { SettingsLists::Section_Save(store, eoTexts.section, *lstExclude); }

QString ExcludedKeyList::Normalised(const QString& key) const { return modKeys::Key_Trim(key, ebStrict); }

void ExcludedKeyList::Take(const QString& normalised) const { SettingsLists::Entry_Take(*lstExclude, normalised); }

void ExcludedKeyList::Key_Add(const QString& key) const {
    const QString normalised = Normalised(key);
    if (normalised.isEmpty())
        return;
    // A refused key returns before the clear below, so the user can correct the text still in the
    // field.
    if (!SettingsLists::Key_Check(normalised, eoWindow))
        return;
    Take(normalised);
    edtClassKey->clear();
}

void ExcludedKeyList::Key_Remove() const {
    // A negative index means nothing is selected. The cast to int matches removeRow's parameter.
    const qint64 selected = lstExclude->SelectedIndex();
    if (selected >= 0)
        lstExclude->removeRow(int(selected));
}

void ExcludedKeyList::Key_RemoveAll() const { lstExclude->Data_Clear(false); }

void ExcludedKeyList::PasteFromClipboard() const {
    const QString text = modSystem::Clipboard_ReadText().trimmed();
    if (text.isEmpty()) {
        modMsgBoxes::MsgBox_Hint(QStringLiteral("Zwischenablage"), QStringLiteral("Kein Inhalt"),
                                 QStringLiteral("Kein Inhalt in der Zwischenablage"), nullptr);
        return;
    }
    // Lines end in LF, CR LF or CR, whichever program filled the clipboard.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Splitting a non-empty text always yields at least one element, so first() has an element to
    // return.
    const QString& first = lines.first();
    // Only the first line is tested for an inner blank, after its ends are trimmed. For example, "
    // abc " passes but "abc def" stops the whole paste.
    if (first.trimmed().contains(QLatin1Char(' '))) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Ungültiger Schlüssel"),
                                  QStringLiteral("Der Schlüssel ist ungültig: ") + first, nullptr);
        return;
    }
    // Every key is normalised and checked before the first is added, so a
    // refused paste changes nothing.
    QStringList keys;
    keys.reserve(lines.size());
    for (const QString& line : lines) {
        const QString key = Normalised(line);
        // Blank lines, and lines that normalise to nothing, are skipped silently rather than
        // refused.
        if (key.isEmpty())
            continue;
        if (!SettingsLists::Key_Check(key, eoWindow))
            return;
        keys.append(key);
    }
    if (keys.isEmpty())
        return;
    // The earlier update state is restored instead of forcing true, so a caller that had switched
    // painting off keeps it off. The batch repaints once at the end.
    const bool updates = lstExclude->updatesEnabled();
    lstExclude->setUpdatesEnabled(false);
    for (const QString& key : keys) Take(key);
    lstExclude->setUpdatesEnabled(updates);
    edtClassKey->clear();
}

// The column and click position are not used; only the row picks the caption.
bool ExcludedKeyList::lstExclude_CellClick(qint64 row, qint64, qint64, qint64) const {
    edtClassKey->setText(SettingsLists::Caption_OfClick(*lstExclude, row));
    return false;
}
