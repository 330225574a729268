/*
 * Lists the entries of an export or query task and edits them one at a time. Load_Settings fills
 * one row per item of the section named by Get_SectionExports, with the key as caption and the
 * entry text as hidden key. Item_Add and Item_Modify set the static Key and Path of
 * dlgSettings_Export_Item, show a new entry dialog through RunEntry, and take the statics back
 * after an accepted OK. Save_Settings splits each row's entry text into key and folder again and
 * replaces the whole section.
 */
#include "dlgSettings_Export_Task.h"

#include "TaskFile.h"
#include "app/App.h"
#include "core/values/CListedValues.h"
#include "dlgSettings_Export_Item.h"
#include "settings/SettingsAddresses.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstListBox.h"
#include "ui/look/btnButton.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QPointer>
#include <functional>

namespace {

// Test hook kept in a function-local static; while it is empty, RunEntry falls back to exec().
std::function<void(QDialog*)>& EntryRunner() {
    static std::function<void(QDialog*)> runner;
    return runner;
}

bool IsQueryTask() {
    const CSettingsRef task = dlgSettingsFrame::Settings_Task();
    return task && task->AsString(SettingsAddress::kTaskName).compare(QLatin1String("query"), Qt::CaseInsensitive) == 0;
}

// Shows a new entry dialog on Key and Path; true after an accepted OK.
bool RunEntry(QWidget* parent) {
    App* app = App::Instance();
    // Reset first, so a result left by an earlier dialog never counts as an accepted entry.
    if (app)
        app->ModalResult = 0;
    // The QPointer becomes null if the dialog is destroyed while it runs, and deleting a null
    // pointer does nothing.
    QPointer<dlgSettings_Export_Item> entry = new dlgSettings_Export_Item();
    // Passing the dialog's own window flags keeps it a separate window instead of turning it into
    // a child widget of this page.
    entry->setParent(parent, entry->windowFlags());
    entry->setWindowModality(Qt::ApplicationModal);
    entry->Event_Open();
    if (EntryRunner())
        EntryRunner()(entry);
    else
        entry->exec();
    delete entry.data();
    // Accepted only when there is an App and its ModalResult is 1.
    return app && app->ModalResult == 1;
}

btnToolButton* Tool(QWidget* parent, const char* name, const QString& icon, int left) {
    // All three tool buttons share the row at top 262, just below the list, which ends at 255.
    auto* button = dlgSettingsFrame::Place(new btnToolButton(parent), name, left, 262, 24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->IconName(icon);
    return button;
}

}  // namespace

void ExportTaskTesting::SetEntryRunner(std::function<void(QDialog*)> runner) { EntryRunner() = std::move(runner); }

dlgSettings_Export_Task::dlgSettings_Export_Task() : dlgSettingsFrame(QStringLiteral("Export"), 480, 350) {
    eoLabDescription = Place(new labDescription(QString(), this), "labExportsDescription", 20, 20, 440, 50);
    eoLabDescription->setWordWrap(true);
    eoLabExports = Place(new labLabel(QStringLiteral("Export(e):"), this), "labExports", 20, 70, 440, 20);
    TaskFile::Bold(eoLabExports);
    eoLstExports = Place(new lstListBox(this), "lstExports", 20, 95, 440, 160);
    eoLstExports->RowsDraggable(true);
    // A change of current row enables or disables Modify and Remove again.
    eoLstExports->OnKeyChanged = [this] { Item_Refresh(); };
    eoLstExports->DoubleClick = [this] { Item_Modify(); };
    eoBtnAdd = Tool(this, "btnItem_Add", QStringLiteral("cmdIconName_Add"), 375);
    eoBtnAdd->Action = [this] { Item_Add(); };
    eoBtnModify = Tool(this, "btnItem_Modify", QStringLiteral("cmdIconName_Edit"), 405);
    eoBtnModify->Action = [this] { Item_Modify(); };
    eoBtnRemove = Tool(this, "btnItem_Remove", QStringLiteral("cmdIconName_Delete"), 435);
    eoBtnRemove->Action = [this] { Item_Remove(); };
    auto* help = Place(new btnPushButton(QStringLiteral("&Hilfe"), this), "btnHelp", 20, 316, 80, 24);
    help->Action = [] {
        modSystem::Call_Wiki(QStringLiteral("pedavo:zusatzprogramme:service-schnittstelle:aufgaben:aufgaben"));
    };
    ebCancelResetsModalResult = true;
}

QString dlgSettings_Export_Task::Get_SectionExports() {
    return IsQueryTask() ? QStringLiteral("queries") : QStringLiteral("exports");
}

// Builds a row's hidden key: key "A" with folder "D" gives "A=D", and with an empty folder just
// "A".
QString dlgSettings_Export_Task::Item_GetEintrag(const QString& key, const QString& folder) {
    return folder.isEmpty() ? key : key + QLatin1Char('=') + folder;
}

void dlgSettings_Export_Task::Load_Settings() {
    if (!IsQueryTask()) {
        setWindowTitle(QStringLiteral("Export(e)"));
        eoLabDescription->setText(QStringLiteral("Mit dieser Aufgabe können gleich mehrere Exporte ausgeführt "
                                                 "werden, welche nachfolgend definiert werden können."));
        eoLabExports->setText(QStringLiteral("Export(e):"));
    } else {
        setWindowTitle(QStringLiteral("Abfrage(n)"));
        eoLabDescription->setText(QStringLiteral("Mit dieser Aufgabe können gleich mehrere Abfragen ausgeführt "
                                                 "werden, welche nachfolgend definiert werden können."));
        eoLabExports->setText(QStringLiteral("Abfrage(n):"));
    }
    const CSettingsRef task = Settings_Task();
    if (task) {
        // A missing section leaves the list empty.
        if (const CListedValuesRef items = task->Section_Find(Get_SectionExports()))
            for (qint64 i = 0; i < items->Count(); ++i)
                eoLstExports->Data_Add(items->Name(i), Item_GetEintrag(items->Name(i), items->Value(i).StringValue()),
                                       -1, false);
    }
    // Selecting the first row lets Modify and Remove start enabled.
    if (eoLstExports->Data_Count() > 0)
        eoLstExports->Sel_First();
    Item_Refresh();
}

void dlgSettings_Export_Task::Item_Refresh() {
    const bool selected = eoLstExports->currentRow() >= 0 && eoLstExports->Data_Count() > 0;
    eoBtnModify->setEnabled(selected);
    eoBtnRemove->setEnabled(selected);
    eoBtnAdd->setEnabled(true);
}

void dlgSettings_Export_Task::Item_Add() {
    // Cleared so the new entry dialog starts empty and shows the export folder.
    dlgSettings_Export_Item::Key.clear();
    dlgSettings_Export_Item::Path.clear();
    if (RunEntry(this)) {
        eoLstExports->Data_Add(dlgSettings_Export_Item::Key,
                               Item_GetEintrag(dlgSettings_Export_Item::Key, dlgSettings_Export_Item::Path), -1, false);
        eoLstExports->Sel_Last();
    }
    Item_Refresh();
}

void dlgSettings_Export_Task::Item_Modify() {
    // With no current row, the method stops after this reset and shows no dialog.
    if (App* app = App::Instance())
        app->ModalResult = 0;
    const int row = eoLstExports->currentRow();
    if (row < 0 || eoLstExports->Data_Count() == 0)
        return;
    const QString entry = eoLstExports->Data_Key(row).StringValue();
    // Splits at the first "=": "A=D=E" gives key "A" and folder "D=E", and with no "=" the folder
    // is empty.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    dlgSettings_Export_Item::Key = equals < 0 ? entry : entry.left(equals);
    dlgSettings_Export_Item::Path = equals < 0 ? QString() : entry.mid(equals + 1);
    if (RunEntry(this)) {
        // Both caption and hidden key change, so the row shows and saves the edited entry.
        eoLstExports->Data_Caption(row, dlgSettings_Export_Item::Key);
        eoLstExports->Data_Key(row, Item_GetEintrag(dlgSettings_Export_Item::Key, dlgSettings_Export_Item::Path));
    }
    Item_Refresh();
}

void dlgSettings_Export_Task::Item_Remove() {
    const int row = eoLstExports->currentRow();
    if (row >= 0 && eoLstExports->Data_Count() > 0)
        eoLstExports->Data_Delete(row);
    Item_Refresh();
}

bool dlgSettings_Export_Task::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    if (!task)
        return true;
    const QString section = Get_SectionExports();
    // The old section is deleted first and the rows are added back as a new section, so removed
    // and reordered rows reach the file.
    task->Section_Delete(section);
    auto items = std::make_shared<CListedValues>();
    for (qint64 row = 0; row < eoLstExports->Data_Count(); ++row) {
        const QString entry = eoLstExports->Data_Key(row).StringValue();
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Same split as in Item_Modify; each row becomes one item named by its key, with the
        // folder as value.
        items->Append(equals < 0 ? entry : entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1), false);
    }
    task->Section_AddByValues(section, items);
    return Settings_Save(*task);
}

dlgSettings_Export_Task* dlgSettings_Export_Task_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Export_Task>();
}
