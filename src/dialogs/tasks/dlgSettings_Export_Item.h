#pragma once

#include "dialogs/settings/dlgSettingsFrame.h"

class btnToolButton;
class edtField;
class labDescription;
class labLabel;

// One entry of an export or query task: its key and an optional target
// folder. Made anew for every use and shown with a plain modal exec(): the
// opener sets Key and Path, and reads them back when App.ModalResult is 1
// (OK with an accepted entry); Cancel and Escape set it to 0.
//
// A blank key is refused ("Bitte gewünschten Schlüsselwert erfassen."), and
// so is a key the task file cannot carry: one holding "=" or a line break,
// or beginning (after blanks) with ";" or "[". Outer blanks stay. A folder
// equal to the service's export folder text (letter case ignored) comes back
// empty.
class dlgSettings_Export_Item final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Export_Item();

    static QString Key;
    static QString Path;

    edtField* edtKey() const { return eoEdtKey; }
    edtField* edtFolder() const { return eoEdtFolder; }
    labLabel* labKey() const { return eoLabKey; }
    btnToolButton* btnFolder() const { return eoBtnFolder; }
    btnToolButton* btnFolderShow() const { return eoBtnFolderShow; }
    btnToolButton* btnPaste() const { return eoBtnPaste; }

    void btnFolder_Action();
    void btnFolderShow_Action();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;
    void reject() override;

private:
    QString ExportFolder() const;

    labLabel* eoLabKey;
    edtField* eoEdtKey;
    btnToolButton* eoBtnPaste;
    labDescription* eoLabExportDescription;
    labLabel* eoLabKey1;
    edtField* eoEdtFolder;
    btnToolButton* eoBtnFolder;
    btnToolButton* eoBtnFolderShow;
    labDescription* eoLabFolderDescription;
};
