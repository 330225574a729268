#pragma once

#include "dlgSettings_CheckList.h"

// "Hinweise ignorieren": which of thirteen kinds of hint the service ignores
// (section ignorehints; every switch is off by default).
class dlgSettings_IgnoreHints final : public dlgSettings_CheckList {
    Q_OBJECT
public:
    dlgSettings_IgnoreHints();
};

dlgSettings_IgnoreHints* dlgSettings_IgnoreHints_Shared();
