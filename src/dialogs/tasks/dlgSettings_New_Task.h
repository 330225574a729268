#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

#include <functional>

class btnPushButton;
class edtField;
class labLabel;
class lstPopup;

// "Neue Aufgabe": creates a task file named after the typed text with ".ini"
// appended, directly in the task folder, has the main window list and choose
// it, and writes the chosen type with its default entries into that file.
//
// The name is refused ("Ungültiger Dateiname") when it is empty, "." or
// "..", or holds "/", "\", ":", NUL or a control character; blanks stay. A
// name equal to an existing entry of the folder without regard to letter
// case counts as existing. The file is created exclusively, so no existing
// file is ever emptied. OK closes only after the file was created.
class dlgSettings_New_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_New_Task();

    edtField* edtFilename() const { return eoEdtFilename; }
    lstPopup* lstTasks() const { return eoLstTasks; }
    btnPushButton* btnHelp() const { return eoBtnHelp; }

    void btnHelp_Action();

    // Whether the typed name may become a file name of the task folder.
    static bool IsValidName(const QString& name);

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabLabel1;
    edtField* eoEdtFilename;
    labLabel* eoLabLabel2;
    labLabel* eoLabTask;
    lstPopup* eoLstTasks;
    btnPushButton* eoBtnHelp;
};

dlgSettings_New_Task* dlgSettings_New_Task_Shared();

namespace NewTaskTesting {
// Runs after the main window re-read its task list and before the new task is
// chosen in it (a test removes the new row there); empty restores nothing.
void SetAfterReload(std::function<void()> hook);
}  // namespace NewTaskTesting
