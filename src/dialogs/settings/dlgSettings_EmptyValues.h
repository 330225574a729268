#pragma once

#include "dlgSettings_CheckList.h"

// "Leere Werte ignorieren": whether the service ignores empty values of the
// address, student and contact data of the imported XML (section
// ignoreemptyvalues; each switch is on by default).
class dlgSettings_EmptyValues final : public dlgSettings_CheckList {
    Q_OBJECT
public:
    dlgSettings_EmptyValues();
};

dlgSettings_EmptyValues* dlgSettings_EmptyValues_Shared();
