#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

#include <QString>

class edtField;
class labLabel;

// "Programm oder Script ausführen": the program or script the service runs
// for a task, and its arguments, in the task-file section that esScriptName
// names ("script", "script_before" or "script_after"; keys command and
// arguments). Both texts are stored as typed, empty ones included: no key
// and no section is ever removed, and whether a value reaches the file is
// the store's rule (a key the file lacks is written only when not empty, an
// emptied key stays as a bare key line). Nothing is checked or run. Cancel
// sets App.ModalResult to 0. The window widens (480 to 4800 points, the
// labels and fields with it); its height stays.
class dlgSettings_ExecuteScript final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_ExecuteScript();

    // The section the dialog edits. The opener sets it before it fetches the
    // dialog; it keeps its value after the dialog has closed.
    static inline QString esScriptName;

    labLabel* labExecuteDescription() const { return eoLabDescription; }
    labLabel* labCommand() const { return eoLabCommand; }
    edtField* edtCommand() const { return eoEdtCommand; }
    labLabel* labArguments() const { return eoLabArguments; }
    edtField* edtArguments() const { return eoEdtArguments; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabDescription;
    labLabel* eoLabCommand;
    edtField* eoEdtCommand;
    labLabel* eoLabArguments;
    edtField* eoEdtArguments;
};

// The open script dialog, or a new one that has loaded the section named by
// esScriptName.
dlgSettings_ExecuteScript* dlgSettings_ExecuteScript_Shared();
