#pragma once

#include "dlgSettingsFrame.h"

class chkCheckBox;
class edtField;
class edtNumber;
class labDescription;
class labLabel;
class labSubtitle;

// "Aufräumarbeiten": the section cleanup (automatic cleanup, the days that
// archive, backup and log files are kept, a prefix of files never deleted).
// The backup row is disabled while backups run on the SQL server
// (backup=server), yet its count is written back.
class dlgSettings_Cleanup final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Cleanup();

    chkCheckBox* chkCleanup() const { return eoChkCleanup; }
    edtNumber* edtArchiv() const { return eoEdtArchiv; }
    edtNumber* edtBackup() const { return eoEdtBackup; }
    edtNumber* edtLog() const { return eoEdtLog; }
    edtField* edtExclude() const { return eoEdtExclude; }
    labLabel* labBackup() const { return eoLabBackup; }
    labLabel* labBackupDays() const { return eoLabBackupDays; }

    // What the cleanup dialogs of the service and of a task share: a days
    // field (number, may stay empty) with its "Tage" label 7 points to its
    // right, stored in *days; and the note on backups run by the SQL server.
    static edtNumber* PlaceDays(QWidget* window, const char* fieldName, const char* daysName, int left, int top,
                                int width, labLabel** days);
    static labDescription* PlaceNote(QWidget* window, int left, int top, int width, int height);

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    // One row of label, number field and "Tage".
    edtNumber* DaysRow(const char* labelName, const QString& caption, const char* fieldName, const char* daysName,
                       int top, labLabel** label = nullptr, labLabel** days = nullptr);

    chkCheckBox* eoChkCleanup;
    labSubtitle* eoLabSubtitle1;
    labLabel* eoLabBackup = nullptr;
    labLabel* eoLabBackupDays = nullptr;
    edtNumber* eoEdtArchiv;
    edtNumber* eoEdtBackup;
    edtNumber* eoEdtLog;
    labLabel* eoLabLabel11;
    edtField* eoEdtExclude;
    labDescription* eoLabDescription1;
};

dlgSettings_Cleanup* dlgSettings_Cleanup_Shared();
