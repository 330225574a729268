#pragma once

#include <QString>

class CSettings;
class QWidget;
class edtField;
class lstCheckBox;

// The lists of the import and filter dialogs that live as a section of the
// service settings of their own: one entry per row, the row's caption as key,
// "1" for a ticked and "0" for an unticked row. Written once for the free
// name lists and the excluded key lists.
namespace SettingsLists {

// Shows the list's header row with the headings of the check column and the
// caption column.
void Headings(lstCheckBox& list, const QString& checkHeading, const QString& captionHeading);

// Empties the list (no selection remembered) and sets the headings "Aktiv?"
// and `captionHeading`.
void List_Empty(lstCheckBox& list, const QString& captionHeading);

// List_Empty, then appends one row per stored entry of the section, in
// stored order: caption the entry's key, row key its value, ticked unless the
// value reads false for modConvert::StrToBoolean ("0", "false", "nein",
// "falsch"; the empty value is true). A missing section leaves the list
// empty and is not created.
void Section_Load(CSettings& store, const QString& section, lstCheckBox& list, const QString& captionHeading);

// Deletes the section, then writes one entry per row in row order, so the
// section stands behind all other sections. An empty list leaves no section;
// a section that was missing and stays empty leaves the store unmodified.
void Section_Save(CSettings& store, const QString& section, const lstCheckBox& list);

// Adds the entry as a ticked row at the end (row key 1), or, when a row of
// that caption is listed (letter case ignored), ticks that row and keeps its
// caption: one entry is listed once.
void Entry_Take(lstCheckBox& list, const QString& entry);

// The caption behind a click on the row: the row is selected first (the list
// reports the press before it selects), then the selected row's caption is
// answered, the empty text when none is selected.
QString Caption_OfClick(lstCheckBox& list, qint64 row);

// Whether the text reads back from the settings file as the key it was
// written as: no "=", no line break, no NUL, and, after leading blanks, not
// beginning with ";" or "[".
bool Key_Storable(const QString& entry);

// The Return rule of every key field beside a key list: Return or Enter
// moves the focus to the list's add button and adds nothing, so that the
// chain's Return walk never reaches the dialog's buttons and closes it over a
// typed key; Control+Return goes on to the dialog's own handling (OK).
void KeyField_ReturnToAdd(edtField& field, QWidget& addButton);

// True for a storable entry; otherwise shows the error box "Der Eintrag ist
// als Schlüssel nicht möglich: " + entry and answers false.
bool Key_Check(const QString& entry, QWidget* window);

}  // namespace SettingsLists
