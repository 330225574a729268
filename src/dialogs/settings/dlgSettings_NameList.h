#pragma once

#include "dlgSettingsFrame.h"

class btnPushButton;
class edtField;
class labSubtitle;
class lstCheckBox;

// A settings dialog of one free list of names, 600 x 390: the names of one
// section of a settings store (the service settings unless the dialog names
// another through Store), each with its active flag ("1" active, "0"
// inactive; SettingsLists). A name is added as typed, without the white
// space around it; a name already listed (letter case ignored) ticks its row
// and keeps its letters; a name the settings file could not hold as a key is
// refused through Name_Check (an error box unless the dialog says otherwise)
// and stays in the field. Return in the field moves the focus to the add
// button without adding (SettingsLists::KeyField_ReturnToAdd); Control+Return
// confirms the dialog. Removing asks nothing. OK rewrites the section at
// the end of the store and saves it through the frame's save check.
class dlgSettings_NameList : public dlgSettingsFrame {
    Q_OBJECT
public:
    struct Texts {
        const char* title;
        const char* subtitle;
        const char* heading;  // of the caption column
        const char* field;    // name of the edit field
        const char* addCaption;
        int addWidth;
        const char* removeCaption;
        int removeLeft;
        int removeWidth;
        const char* section;
    };

    labSubtitle* labSubtitle1() const { return eoLabSubtitle1; }
    lstCheckBox* lstExclude() const { return eoLstExclude; }
    btnPushButton* btnAdd() const { return eoBtnAdd; }
    btnPushButton* btnRemove() const { return eoBtnRemove; }
    // The edit field of the names (edtPath or edtLogin).
    edtField* edtName() const { return eoEdtName; }

    // Adds the text of the edit field (see the class comment) and empties the
    // field; a blank text changes nothing and stays in the field.
    void Path_Add();
    // Removes the selected row; nothing without a selection.
    void Path_Remove();
    // The edit field takes the caption of the clicked row; false: the list
    // goes on with the click.
    bool lstExclude_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);

protected:
    explicit dlgSettings_NameList(const Texts& texts);

    void Load_Settings() override;
    bool Save_Settings() override;

    // The store that holds the section; nullptr leaves the list empty and
    // saves nothing.
    virtual CSettingsRef Store() const;
    // True when the name may be listed; otherwise tells the user why and
    // answers false.
    virtual bool Name_Check(const QString& name);

private:
    const Texts& eoTexts;
    btnPushButton* eoBtnAdd;
    labSubtitle* eoLabSubtitle1;
    lstCheckBox* eoLstExclude;
    edtField* eoEdtName;
    btnPushButton* eoBtnRemove;
};
