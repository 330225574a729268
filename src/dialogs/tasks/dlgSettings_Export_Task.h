#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class btnToolButton;
class labDescription;
class labLabel;
class lstListBox;

// "Export(e)" / "Abfrage(n)": the entries of an export task (section
// exports) or a query task (section queries). A row's caption is the entry's
// key, its hidden key the entry text (key, or key "=" folder). OK rewrites
// the whole section at the end of the file, one item per row named by the
// key with the folder as value (the same lines); an empty list leaves a bare
// header line. Cancel sets App.ModalResult to 0, also after an entry's OK.
class dlgSettings_Export_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Export_Task();

    lstListBox* lstExports() const { return eoLstExports; }
    labLabel* labExports() const { return eoLabExports; }
    btnToolButton* btnItem_Add() const { return eoBtnAdd; }
    btnToolButton* btnItem_Modify() const { return eoBtnModify; }
    btnToolButton* btnItem_Remove() const { return eoBtnRemove; }

    // "queries" for a query task, "exports" for every other type.
    static QString Get_SectionExports();
    static QString Item_GetEintrag(const QString& key, const QString& folder);

    void Item_Add();
    void Item_Modify();
    void Item_Remove();
    void Item_Refresh();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labDescription* eoLabDescription;
    labLabel* eoLabExports;
    lstListBox* eoLstExports;
    btnToolButton* eoBtnAdd;
    btnToolButton* eoBtnModify;
    btnToolButton* eoBtnRemove;
};

dlgSettings_Export_Task* dlgSettings_Export_Task_Shared();

namespace ExportTaskTesting {
// Replaces the modal exec() of the entry dialog (tests act on the open
// dialog and close it); empty restores exec().
void SetEntryRunner(std::function<void(QDialog* entry)> runner);
}  // namespace ExportTaskTesting
