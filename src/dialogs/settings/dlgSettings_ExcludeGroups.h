#pragma once

#include "ExcludedKeyList.h"
#include "dlgSettingsFrame.h"

// "Import von Gruppen": the group keys that the service leaves out of the
// import (the excluded key list of the section excludegroups).
class dlgSettings_ExcludeGroups final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_ExcludeGroups();

    const ExcludedKeyList& Keys() const { return eoKeys; }

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    ExcludedKeyList eoKeys;
};

dlgSettings_ExcludeGroups* dlgSettings_ExcludeGroups_Shared();
