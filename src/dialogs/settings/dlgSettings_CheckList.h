#pragma once

#include "dlgSettingsFrame.h"

#include <QList>

class labSubtitle;
class lstCheckBox;

// A settings dialog of one fixed check list, 440 x 310: the subtitle
// labSubtitle1 and the list lstIgnore, one row per switch of one section of
// the service settings. The rows are constants of the dialog; other keys of
// the section are neither shown nor touched, and the section is never
// deleted. A row reads with CSettings::AsBoolean ("1", "wahr", "true", "ja";
// a missing key gives the row's default) and writes "1" or "0" under its row
// key, which updates the key of the file whatever the case of its letters.
class dlgSettings_CheckList : public dlgSettingsFrame {
    Q_OBJECT
public:
    struct Row {
        const char* key;      // row key and settings key
        const char* caption;  // UTF-8
        bool defaultValue;
    };
    struct Table {
        const char* title;
        const char* subtitle;
        int subtitleWidth;
        const char* section;
        const char* checkHeading;
        const char* captionHeading;
        QList<Row> rows;
    };

    labSubtitle* labSubtitle1() const { return eoLabSubtitle1; }
    lstCheckBox* lstIgnore() const { return eoLstIgnore; }

protected:
    explicit dlgSettings_CheckList(const Table& table);

    void Load_Settings() override;
    bool Save_Settings() override;

private:
    const Table& eoTable;
    labSubtitle* eoLabSubtitle1;
    lstCheckBox* eoLstIgnore;
};
