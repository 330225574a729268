#pragma once

#include "core/values/CNamedValues.h"
#include "system/FolderItem.h"

#include <QString>

class CSettings;
class chkCheckBox;
class labLabel;
class lstPopup;
class QWidget;

// The task file: one INI file per independent task in the task folder
// ("path=task"), kept by a CSettingsIni with WindowsANSI on. Its section
// `task` names the type; the sections path, backup, smtp and cleanup override
// the service-wide keys of the same section and name, key by key; the other
// sections belong to one type each.
namespace TaskFile {

// The five task types in the order every type list shows them: name = the
// caption ("Abfrage(n) ausführen"), value = the type key ("query").
CNamedValuesRef TaskList();

// Writes the default entries of the type into the store, without saving:
// "export" gets [export] type=default; every other type writes nothing.
void SetDefaultEntries(CSettings& store, const QString& type);

// The store whose value is in effect for an override address: the task store
// when it holds the key (Exists; an empty value counts as missing), else the
// service store, whose reading gives the address's default when it lacks the
// key too. The task store is never read for a key it lacks, so no default is
// remembered there.
CSettings& InEffect(CSettings& task, CSettings& service, const QString& address);

// One override row on opening: shows the value in effect through `show` and
// then ticks the box exactly when the task holds its own value (the box's
// OnChange enables the row's control).
template <class Show>
void Override_Load(CSettings& task, CSettings& service, const QString& address, chkCheckBox* box, Show show);

// One override row on OK: the value while the box is ticked, the key removed
// while it is not.
void Override_SaveText(CSettings& task, const QString& address, bool ticked, const QString& value);
void Override_SaveInteger(CSettings& task, const QString& address, bool ticked, qint64 value);

// Removes the section when the store holds it with no item.
void Section_DeleteWhenEmpty(CSettings& store, const QString& section);

// The folder of a path text that a task editor shows, which the task file or
// the service file gave (CSettings::Folder_FromValue for value and path): by
// the store that read the value by a guess between encodings, so that
// nothing is made from it, else by the service store; without stores,
// modFiles::FolderItem_Path of the path.
FolderItem Folder_FromValue(CSettings* task, CSettings* service, const QString& value, const QString& path,
                            QString* refusal = nullptr);

// Whether the key of an entry or a listed name can stand as the name of a
// task-file line (SettingsLists::Key_Storable). When it cannot, shows the
// hint "Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich
// sind.", titled with the window's title, and answers false.
bool Key_Check(const QString& key, QWidget* window);

// Wires the box's OnChange to enable the controls exactly while it is ticked.
void Override_Bind(chkCheckBox* box, std::initializer_list<QWidget*> controls);

// Opens the control (which gives it the default font) and makes that font
// bold: headings and the type lists.
void Bold(labLabel* control);
void Bold(lstPopup* control);

}  // namespace TaskFile

#include "settings/CSettings.h"
#include "ui/controls/chkCheckBox.h"

template <class Show>
void TaskFile::Override_Load(CSettings& task, CSettings& service, const QString& address, chkCheckBox* box,
                             Show show) {
    const bool own = task.Exists(address);
    show((own ? task : service).AsString(address));
    box->setChecked(own);
}
