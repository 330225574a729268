#include "dlgSettings_DBUpdate_Task.h"

#include "TaskFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/look/FocusChain.h"

namespace {

const dlgSettings_NameList::Texts kTexts{
    "DBUpdate",
    "Folgende Datenbanken nicht aktualisieren:",
    "Datenbank",
    "edtDatabase",
    "Datenbank hinzufügen",
    220,
    "Datenbank entfernen",
    252,
    220,
    "excludedbs",
};

}  // namespace

dlgSettings_DBUpdate_Task::dlgSettings_DBUpdate_Task() : dlgSettings_NameList(kTexts) {
    lstExclude()->setObjectName(QStringLiteral("lstDatabases"));
    // Return in the field moves on to "Datenbank hinzufügen" and adds nothing.
    // The chain's Return walk passes over the two list buttons and reaches
    // btnCancel, which confirms the dialog: the typed name would be dropped
    // and the dialog closed. Control+Return still confirms.
    edtName()->OnKeyEndOfLine = [this](const QString&) {
        if (KeyState::ControlKey())
            return false;
        btnAdd()->setFocus(Qt::TabFocusReason);
        return true;
    };
}

CSettingsRef dlgSettings_DBUpdate_Task::Store() const {
    return Settings_Task();
}

bool dlgSettings_DBUpdate_Task::Name_Check(const QString& name) {
    return TaskFile::Key_Check(name, this);
}

dlgSettings_DBUpdate_Task* dlgSettings_DBUpdate_Task_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_DBUpdate_Task>();
}
