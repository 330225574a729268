#pragma once

#include "dlgSettings_NameList.h"

// "Beständige Logins festlegen": the logins that the service never locks
// automatically (section excludelogins).
class dlgSettings_IgnoreLogins final : public dlgSettings_NameList {
    Q_OBJECT
public:
    dlgSettings_IgnoreLogins();

    edtField* edtLogin() const { return edtName(); }
};

dlgSettings_IgnoreLogins* dlgSettings_IgnoreLogins_Shared();
