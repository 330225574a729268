#pragma once

#include <QtGlobal>

// A dialog window's own preparation before it is shown modally.
// modPVDialogs::Dialog_Show calls Load after it has prepared the frame and
// laid out the buttons, and before it marks the default buttons and places
// the window. A negative answer closes the window without showing it; zero or
// a positive answer lets it be shown. A window without the interface counts
// as having answered 0.
class infDialog {
public:
    virtual ~infDialog() = default;
    virtual qint64 Load() = 0;
};
