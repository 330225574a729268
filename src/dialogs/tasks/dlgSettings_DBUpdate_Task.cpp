/*
 * Fills the shared name-list page with the database-update texts, points it at the task store, and
 * checks each typed name against the task-file key rule.
 */
#include "dlgSettings_DBUpdate_Task.h"

#include "TaskFile.h"
#include "ui/lists/lstCheckBox.h"

namespace {

// Positional initializer: the values must follow the field order of dlgSettings_NameList::Texts.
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
