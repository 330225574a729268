#pragma once

#include "modTaskDialog.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <memory>
#include <vector>

// One custom button (or radio button) of a task-dialog box. Owned by the
// caller; the box neither copies nor changes it.
struct NBTaskDialogIndirectButton {
    QString Caption;
    QString CaptionExplanation;  // a second line, for command links only
    bool Default = false;
    modTaskDialog::TaskDialogButtonID ID = modTaskDialog::IDNONE;
};
using NBTaskDialogIndirectButtonRef = std::shared_ptr<NBTaskDialogIndirectButton>;

// A message box described in the terms of the Windows task dialog. Fill the
// properties and Buttons, then call ShowModal or ShowModalWithin; showing
// changes none of the properties, so the same object can be shown again.
//
// Two paths: the Windows task dialog (IsAvailable true) and the message
// dialog (ui/messages/MessageDialog.h). The Windows function does not exist
// on this system, so IsAvailable answers false and every box takes the
// message-dialog path, which shows at most three buttons: the first two
// non-cancel entries of Buttons on the action and alternate action buttons,
// the last entry with ID 2 (or "Abbre&chen" for CommonButtonFlags bit 8) on
// the cancel button. Texts are shown on one line each. The radio buttons,
// the verification check box, the expandable information, the footer and
// Flags change nothing on this path. Application's thread only.
class NBTaskDialogIndirect {
public:
    NBTaskDialogIndirect();
    virtual ~NBTaskDialogIndirect() = default;

    // Finds out whether the Windows path exists: never here.
    virtual void Constructor();
    virtual bool IsAvailable() const;
    // Application-modal. buttonID: the pressed button's identifier (2 for
    // the cancel button, 0 when the pressed caption matches no entry or the
    // box was closed without a button); radioButtonID 0 and verification
    // false on the message-dialog path.
    virtual void ShowModal(modTaskDialog::TaskDialogButtonID& buttonID,
                           modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag);
    // As ShowModal, but modal within ShowInWindow when it is set and visible.
    virtual void ShowModalWithin(modTaskDialog::TaskDialogButtonID& buttonID,
                                 modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag);

    QString WindowTitle;
    QString MainInstruction;
    QString Content;
    qint64 MainIcon = modTaskDialog::TD_NO_ICON;
    std::vector<NBTaskDialogIndirectButtonRef> Buttons;
    qint32 CommonButtonFlags = modTaskDialog::TDCBF_NONE;
    qint32 Flags = modTaskDialog::TDF_NONE;
    std::vector<NBTaskDialogIndirectButtonRef> RadioButtons;
    QString Verify;
    QString Expanded;
    QString ExpandedControlText;
    QString CollapsedControlText;
    QString Footer;
    qint64 FooterIcon = modTaskDialog::TD_NO_ICON;
    QPointer<QWidget> ShowInWindow;

    // A text as zero-terminated UTF-16, trimmed of blanks at both ends: twice
    // its length in UTF-16 code units plus 4 zero bytes (so characters
    // outside the basic plane, two code units each, fit).
    static QByteArray UTF16String2MemoryBlock(const QString& text);
    // Packs buttons for the Windows function: the caption blocks go to
    // blocks (keep them while the structures are used), the structures to
    // structures; defaultID becomes the ID of the last default button (0 for
    // none). Answers the TASKDIALOG_BUTTON array as one block (empty for no
    // buttons). A null entry in buttons throws NilObjectException.
    QByteArray Buttons_Create(std::vector<modTaskDialog::TaskDialogButton>& structures,
                                     std::vector<QByteArray>& blocks,
                                     const std::vector<NBTaskDialogIndirectButtonRef>& buttons,
                                     modTaskDialog::TaskDialogButtonID& defaultID);

private:
    // ShowModal (within false) and ShowModalWithin (within true).
    void ShowModal_Any(bool within, modTaskDialog::TaskDialogButtonID& buttonID,
                       modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag);
    modTaskDialog::TaskDialogButtonID ShowModal_MessageDialog(bool within);
    void ShowModal_TaskDialogIndirect(modTaskDialog::TaskDialogButtonID& buttonID,
                                      modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag);

    bool ebTD_Available = false;
};
