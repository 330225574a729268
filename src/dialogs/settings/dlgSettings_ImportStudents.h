#pragma once

#include "dlgSettingsFrame.h"

#include <QList>

class chkCheckBox;
class labSubtitle;

// "Import von Lernenden": which optional student data the service imports,
// one Boolean of the section import per box. The older key dazvm switches
// DaZ and VM together on loading and is rewritten from them on every OK
// (1 only when both are ticked). School doctor, dentist and school years are
// offered only where the chosen solution delivers them (SettingsGate).
// "Nur Zuteilungen übernehmen" is enabled exactly while the subjects box is
// ticked and keeps its tick when disabled.
class dlgSettings_ImportStudents final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_ImportStudents();

    // The boxes in tab order, by name ("chkImportDaz" ...).
    chkCheckBox* Box(const QString& name) const;
    chkCheckBox* chkImportSubjects() const { return eoChkImportSubjects; }
    chkCheckBox* chkOnlyNiveau() const { return eoChkOnlyNiveau; }

    void chkImportSubjects_OnChange();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    QList<chkCheckBox*> eaBoxes;
    chkCheckBox* eoChkImportSubjects = nullptr;
    chkCheckBox* eoChkOnlyNiveau = nullptr;
};

dlgSettings_ImportStudents* dlgSettings_ImportStudents_Shared();
