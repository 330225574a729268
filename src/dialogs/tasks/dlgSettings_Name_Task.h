#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class labLabel;
class lstPopup;

// "Aufgabe festlegen": the type of the chosen task (task=name). A stored type
// in another letter case selects its type's row; one that is none of the five stands, below a separator, as a row of its own.
// OK writes the chosen type and its default entries only when it differs
// from the stored one (letter case not counted); entries of the former type
// stay in the file.
class dlgSettings_Name_Task final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Name_Task();

    lstPopup* lstTasks() const { return eoLstTasks; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    labLabel* eoLabTask;
    lstPopup* eoLstTasks;
};

dlgSettings_Name_Task* dlgSettings_Name_Task_Shared();
