#pragma once

#include <QtGlobal>
#include <cstdint>

// The values of the Windows task-dialog interface that the task-dialog box
// uses, and its button structure.
namespace modTaskDialog {

// Icons (64-bit). 1 (question) is this program's own value: the Windows task
// dialog has no question icon.
enum TaskDialogIcon : qint64 {
    TD_NO_ICON = 0,
    TD_QUESTION_ICON = 1,
    TD_SHIELD_ICON = 65532,
    TD_INFORMATION_ICON = 65533,
    TD_ERROR_ICON = 65534,
    TD_WARNING_ICON = 65535,
};

// Standard buttons (a set of bits).
enum TaskDialogCommonButtonFlags : qint32 {
    TDCBF_NONE = 0,
    TDCBF_CANCEL_BUTTON = 8,
};

// Options (a set of bits).
enum TaskDialogFlags : qint32 {
    TDF_NONE = 0,
    TDF_USE_COMMAND_LINKS = 0x10,
    TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000,
};

// Button identifiers.
enum TaskDialogButtonID : qint32 {
    IDNONE = 0,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// TASKDIALOG_BUTTON as the Windows function expects it: the identifier
// followed by the address of a zero-terminated UTF-16 caption.
#pragma pack(push, 4)
struct TaskDialogButton {
    qint32 nButtonID = 0;
    const char16_t* pszButtonText = nullptr;
};
#pragma pack(pop)

}  // namespace modTaskDialog
