#pragma once

#include <QtGlobal>

// A control that can be told to refresh itself. The code's meaning belongs to
// the caller: the progress display passes 1 when a job's display is shown and
// 9 when it is hidden (to its second progress bar). No control of this
// program implements it; a control opts in by also deriving from it.
class infControl {
public:
    virtual ~infControl() = default;

    virtual void Cmd_Refresh(qint64 code) = 0;
};
