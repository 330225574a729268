#pragma once

#include "dlgSettingsFrame.h"

class cntFolder;
class labSubtitle;

// "Pfadeinstellungen": the service's main folder (stored as typed) and its
// seven working folders (stored in their short form). OK stores the main
// folder first, saves and opens the controller again, so that "%main%"
// stands for the new folder; only then are the sub-folders stored and
// created.
class dlgSettings_Path final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Path();

    cntFolder* cntFolder_Main() const { return eoMain; }
    cntFolder* cntFolder_Input() const { return eoInput; }
    cntFolder* cntFolder_Export() const { return eoExport; }
    cntFolder* cntFolder_Process() const { return eoProcess; }
    cntFolder* cntFolder_Archiv() const { return eoArchiv; }
    cntFolder* cntFolder_Failure() const { return eoFailure; }
    cntFolder* cntFolder_Log() const { return eoLog; }
    cntFolder* cntFolder_Backup() const { return eoBackup; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    struct SubFolder {
        cntFolder* Chooser;
        const QString* Address;
    };
    // The sub-folders in the order they are read and written.
    QList<SubFolder> SubFolders() const;

    QString esMainStored;
    QString esMainShown;
    labSubtitle* eoLabSubtitle1;
    cntFolder* eoMain;
    labSubtitle* eoLabSubtitle2;
    cntFolder* eoInput;
    cntFolder* eoExport;
    cntFolder* eoProcess;
    cntFolder* eoArchiv;
    cntFolder* eoFailure;
    cntFolder* eoLog;
    cntFolder* eoBackup;
};

dlgSettings_Path* dlgSettings_Path_Shared();
