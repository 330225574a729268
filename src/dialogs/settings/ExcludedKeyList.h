#pragma once

#include <QString>

class CSettings;
class QWidget;
class btnPushButton;
class edtField;
class labLabel;
class labSubtitle;
class lstCheckBox;

// The excluded key list that the teacher, group and class import dialogs
// share: a heading, a check list of keys (ticked: the exclusion is in force)
// and, right of it, a key field and the buttons "Hinzufügen", "Aus
// Zwischenablage einfügen", "Ausgewählten entfernen" and "Alle entfernen".
// The keys live in one section of the service settings (SettingsLists).
//
// Keys entered in the dialog, typed or pasted, are normalised by
// modKeys::Key_Trim (strict: also "!", "%", "§" and "-" go), never listed
// twice (letter case ignored; adding a listed key ticks its row) and refused
// with an error box when the settings file could not hold them as keys
// (SettingsLists::Key_Check). Loaded keys are shown as stored. Return in the
// key field moves the focus to "Hinzufügen" without adding
// (SettingsLists::KeyField_ReturnToAdd); Control+Return confirms the dialog.
class ExcludedKeyList {
public:
    struct Texts {
        QString section;      // "excludeteachers"
        QString keyHeading;   // heading of the caption column, "Schlüssel"
        QString keyLabel;     // label over the key field, "Schlüssel:"
        QString listHeading;  // heading over the block
    };

    // Creates the controls in the window, 520 wide: the heading at `top`,
    // the list 250 x `listHeight` below it, the column of 220 to its right
    // with "Ausgewählten entfernen" and "Alle entfernen" level with the lower
    // part of the list.
    ExcludedKeyList(QWidget* window, Texts texts, bool strict, int top, int listHeight);

    // The loading steps: empty the list, set the headings, one row per entry.
    void Load(CSettings& store) const;
    // The saving steps: the section written anew from the rows; the host saves the store.
    void Save(CSettings& store) const;

    // Adds the normalised key ticked at the end, or ticks its listed row; an
    // empty result changes nothing. The key field is emptied after a key was
    // taken and kept after a refusal.
    void Key_Add(const QString& key) const;
    // Removes the selected row, without asking; nothing without a selection.
    void Key_Remove() const;
    // Removes every row, without asking.
    void Key_RemoveAll() const;
    // Adds the keys of the clipboard, one per line. A blank clipboard shows
    // "Kein Inhalt"; a first line holding a blank, or a line whose key the
    // file could not hold, shows its error and adds nothing.
    void PasteFromClipboard() const;
    // The key field takes the caption of the clicked row (the row is
    // selected first); answers false so the list goes on with the click.
    bool lstExclude_CellClick(qint64 row, qint64 column, qint64 x, qint64 y) const;

    labSubtitle* labSubtitle1;
    lstCheckBox* lstExclude;
    labLabel* labLabel1;
    edtField* edtClassKey;
    btnPushButton* btnAdd;
    btnPushButton* btnClipboard;
    btnPushButton* btnRemove;
    btnPushButton* btnRemoveAll;

private:
    // The key as the list holds it: Key_Trim with the block's strictness.
    QString Normalised(const QString& key) const;
    // Appends the normalised key ticked or ticks its row.
    void Take(const QString& normalised) const;

    QWidget* eoWindow;
    Texts eoTexts;
    bool ebStrict;
};
