/*
 * Helpers that the task editors share for moving values between a task's own store and the
 * service-wide store. The type list and default entries serve new tasks. Override_Load (in the
 * header) and Override_SaveText/Override_SaveInteger work as a pair. On opening, the box is ticked
 * when the task holds the key. On OK, a ticked box writes the key and an unticked one deletes it,
 * so the service value applies again. Section_DeleteWhenEmpty runs after those saves.
 */
#include "TaskFile.h"

#include "dialogs/settings/SettingsLists.h"
#include "dialogs/settings/dlgSettingsFrame.h"
#include "system/PathTokens.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"
#include "ui/messages/modMsgBoxes.h"

#include <QWidget>
#include <vector>

namespace TaskFile {

// A new list is built on every call, so a caller that changes it affects no other list.
CNamedValuesRef TaskList() {
    auto list = std::make_shared<CNamedValues>();
    list->Append(QStringLiteral("Abfrage(n) ausführen"), QStringLiteral("query"), false);
    list->Append(QStringLiteral("Export(e) erstellen"), QStringLiteral("export"), false);
    list->Append(QStringLiteral("Daten sichern"), QStringLiteral("backup"), false);
    list->Append(QStringLiteral("Server überwachen"), QStringLiteral("monitor"), false);
    list->Append(QStringLiteral("Datenbanken aktualisieren"), QStringLiteral("dbupdate"), false);
    return list;
}

void SetDefaultEntries(CSettings& store, const QString& type) {
    // The type compares without regard to case, so "Export" also gets the entry.
    if (type.compare(QLatin1String("export"), Qt::CaseInsensitive) == 0)
        store.SetAsString_ByNames(QStringLiteral("export"), QStringLiteral("type"), QStringLiteral("default"));
}

CSettings& InEffect(CSettings& task, CSettings& service, const QString& address) {
    // The answer is a reference to one of the two arguments, so both stores must outlive its use.
    return task.Exists(address) ? task : service;
}

// Unticked means deleted rather than written empty, because a missing key is what lets InEffect
// fall back to the service store.
void Override_SaveText(CSettings& task, const QString& address, bool ticked, const QString& value) {
    if (ticked)
        task.SetAsString(address, value);
    else
        task.Delete(address);
}

// While ticked, the value is written even when it is 0.
void Override_SaveInteger(CSettings& task, const QString& address, bool ticked, qint64 value) {
    if (ticked)
        task.SetAsInteger(address, value);
    else
        task.Delete(address);
}

FolderItem Folder_FromValue(CSettings* task, CSettings* service, const QString& value, const QString& path,
                            QString* refusal) {
    // Store choice, traced: task present with a non-empty read problem uses the task; task
    // present, no problem and service present uses the service; task present and service null uses
    // the task; task null uses the service, which may itself be null.
    CSettings* const from = task && (!task->Value_ReadProblem(value).isEmpty() || !service) ? task : service;
    if (from)
        return from->Folder_FromValue(value, path, refusal);
    // Cleared so the caller sees no refusal left over from an earlier call when no store exists.
    if (refusal)
        refusal->clear();
    return modFiles::FolderItem_Path(path);
}

void Section_DeleteWhenEmpty(CSettings& store, const QString& section) {
    if (!store.Section_Exists(section))
        return;
    // A null result and a zero count both lead to deletion.
    const CListedValuesRef items = store.Section_Find(section);
    if (!items || items->Count() == 0)
        store.Section_Delete(section);
}

bool Key_Check(const QString& key, QWidget* window) {
    // The window may be null: the hint then has an empty title and no parent.
    if (SettingsLists::Key_Storable(key))
        return true;
    modMsgBoxes::MsgBox_Hint(window ? window->windowTitle() : QString(),
                             QStringLiteral("Der Schlüssel enthält Zeichen, die in der Aufgabendatei nicht möglich "
                                            "sind."),
                             QString(), window);
    return false;
}

void Override_Bind(chkCheckBox* box, std::initializer_list<QWidget*> controls) {
    // Copied into a vector because the initializer_list's backing array ends with this call, while
    // the lambda lives on in OnChange.
    std::vector<QWidget*> targets(controls);
    box->OnChange = [box, targets] {
        for (QWidget* control : targets) control->setEnabled(box->isChecked());
    };
    // Applied once now, so the controls match the box before its first change.
    for (QWidget* control : targets) control->setEnabled(box->isChecked());
}

void Bold(labLabel* control) {
    // Open runs first; SetBold then works on the font that Open gave.
    control->Open();
    dlgSettingsFrame::SetBold(control);
}

void Bold(lstPopup* control) {
    control->Open();
    dlgSettingsFrame::SetBold(control);
}

}  // namespace TaskFile
