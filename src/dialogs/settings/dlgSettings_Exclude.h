#pragma once

#include "dlgSettings_NameList.h"

// "XML-Pfade ausschliessen": the XML paths that the service ignores when it
// imports (section exclude).
class dlgSettings_Exclude final : public dlgSettings_NameList {
    Q_OBJECT
public:
    dlgSettings_Exclude();

    edtField* edtPath() const { return edtName(); }
};

dlgSettings_Exclude* dlgSettings_Exclude_Shared();
