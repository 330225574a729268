/*
 * Shows a message box described in Windows task-dialog terms. The constructor runs Constructor,
 * which sets the availability flag false, so ShowModal and ShowModalWithin both pass through
 * ShowModal_Any to ShowModal_MessageDialog. That method maps the title, texts, icon and at most
 * three buttons onto a MessageDialog, then turns the pressed button back into an entry's ID.
 * ShowModal_TaskDialogIndirect only fills the out values with none. UTF16String2MemoryBlock and
 * Buttons_Create pack captions and button structures into byte blocks for the Windows function.
 */
#include "NBTaskDialogIndirect.h"

#include "MessageDialog.h"
#include "core/values/Exceptions.h"

#include <QRegularExpression>
#include <cstring>

namespace {

// Every line end (CR, LF or CR LF) becomes one blank; then blanks at both ends go.
QString Flatten(const QString& text) {
    // Static, so the pattern is compiled once. CR LF is listed before CR and LF, so a Windows line
    // end becomes one blank, not two.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QString flat = text;
    flat.replace(lineEnds, QStringLiteral(" "));
    return flat.trimmed();
}

// Does the same replacement as Flatten but does not trim. Buttons_Create uses it for captions;
// UTF16String2MemoryBlock trims the result afterwards.
QString LineEndsToBlank(const QString& text) {
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QString flat = text;
    flat.replace(lineEnds, QStringLiteral(" "));
    return flat;
}

// Warning and shield both map to Caution. Any value not listed, TD_NO_ICON included, gives
// Default.
MessageIcon IconOf(qint64 mainIcon) {
    switch (mainIcon) {
    case modTaskDialog::TD_ERROR_ICON:
        return MessageIcon::Stop;
    case modTaskDialog::TD_INFORMATION_ICON:
        return MessageIcon::Note;
    case modTaskDialog::TD_SHIELD_ICON:
    case modTaskDialog::TD_WARNING_ICON:
        return MessageIcon::Caution;
    case modTaskDialog::TD_QUESTION_ICON:
        return MessageIcon::Question;
    default:
        return MessageIcon::Default;
    }
}

}  // namespace

// Constructor is virtual, but a call made from the constructor always runs this class's version,
// even when the object is of a derived type.
NBTaskDialogIndirect::NBTaskDialogIndirect() { Constructor(); }

void NBTaskDialogIndirect::Constructor() {
    // The Windows task-dialog function does not exist on this system.
    ebTD_Available = false;
}

bool NBTaskDialogIndirect::IsAvailable() const { return ebTD_Available; }

void NBTaskDialogIndirect::ShowModal(modTaskDialog::TaskDialogButtonID& buttonID,
                                     modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag) {
    ShowModal_Any(false, buttonID, radioButtonID, verificationFlag);
}

void NBTaskDialogIndirect::ShowModalWithin(modTaskDialog::TaskDialogButtonID& buttonID,
                                           modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag) {
    ShowModal_Any(true, buttonID, radioButtonID, verificationFlag);
}

void NBTaskDialogIndirect::ShowModal_Any(bool within, modTaskDialog::TaskDialogButtonID& buttonID,
                                         modTaskDialog::TaskDialogButtonID& radioButtonID, bool& verificationFlag) {
    // On both paths all three out values are set before returning.
    if (ebTD_Available) {
        ShowModal_TaskDialogIndirect(buttonID, radioButtonID, verificationFlag);
        return;
    }
    // The message dialog has no radio buttons or check box, so those answers are fixed to none and
    // false.
    buttonID = ShowModal_MessageDialog(within);
    radioButtonID = modTaskDialog::IDNONE;
    verificationFlag = false;
}

modTaskDialog::TaskDialogButtonID NBTaskDialogIndirect::ShowModal_MessageDialog(bool within) {
    MessageDialog dialog;
    dialog.Title = Flatten(WindowTitle);
    dialog.Message = Flatten(MainInstruction);
    dialog.Explanation = Flatten(Content);
    dialog.Icon = IconOf(MainIcon);

    // These are the settings kept when Buttons is empty: the action button alone, with
    // MessageDialog's own caption. CommonButtonFlags is then never consulted.
    dialog.ActionButton.Visible = true;
    dialog.AlternateActionButton.Visible = false;
    dialog.CancelButton.Cancel = false;
    dialog.CancelButton.Visible = false;

    // A null entry throws before any dialog button is configured from Buttons.
    if (!Buttons.empty()) {
        for (const auto& button : Buttons)
            if (!button)
                throw NilObjectException(QStringLiteral("NBTaskDialogIndirect: a button is missing."));

        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < Buttons.size(); ++i)
            positions.push_back(i);
        // The loop does not stop at the first match, so the last IDCANCEL entry takes the cancel
        // place; any earlier entries with that ID stay in positions.
        std::ptrdiff_t cancelEntry = -1;
        for (std::size_t i = 0; i < Buttons.size(); ++i)
            if (Buttons[i]->ID == modTaskDialog::IDCANCEL)
                cancelEntry = std::ptrdiff_t(i);

        // Example: for Buttons [Save, Cancel, Discard], where Cancel has IDCANCEL, cancelEntry is
        // 1 and positions becomes [0, 2]. Save goes on the action button and Discard on the
        // alternate one.
        if (cancelEntry >= 0) {
            dialog.CancelButton.Visible = true;
            dialog.CancelButton.Cancel = true;
            dialog.CancelButton.Caption = Buttons[std::size_t(cancelEntry)]->Caption;
            dialog.CancelButton.Default = Buttons[std::size_t(cancelEntry)]->Default;
            positions.erase(positions.begin() + cancelEntry);
        } else if (CommonButtonFlags & modTaskDialog::TDCBF_CANCEL_BUTTON) {
            dialog.CancelButton.Visible = true;
            dialog.CancelButton.Cancel = true;
            // This fallback is used only when no entry has IDCANCEL. Pressing it still answers
            // IDCANCEL through the address check after the dialog returns.
            dialog.CancelButton.Caption = QStringLiteral("Abbre&chen");
            dialog.CancelButton.Default = false;
        }

        if (!positions.empty()) {
            const auto& first = Buttons[positions[0]];
            dialog.ActionButton.Visible = true;
            dialog.ActionButton.Caption = first->Caption;
            dialog.ActionButton.Default = first->Default;
            // Non-cancel entries after the second one get no button.
            if (positions.size() > 1) {
                const auto& second = Buttons[positions[1]];
                dialog.AlternateActionButton.Visible = true;
                dialog.AlternateActionButton.Caption = second->Caption;
                dialog.AlternateActionButton.Default = second->Default;
            }
        } else {
            // The only button was the cancel entry: it stands in the action place.
            dialog.ActionButton.Caption = dialog.CancelButton.Caption;
            // Pressing this button returns its caption, which the loop below matches to the cancel
            // entry, so the result is still that entry's ID.
            dialog.ActionButton.Cancel = true;
            dialog.ActionButton.Visible = true;
            dialog.ActionButton.Default = true;
            dialog.CancelButton.Cancel = false;
            dialog.CancelButton.Visible = false;
        }
    }

    QWidget* window = ShowInWindow.data();
    // The dialog is modal within the window only while ShowInWindow still points to a widget (the
    // QPointer turns null once the widget is deleted) and that widget is visible; otherwise it is
    // application-modal.
    MessageDialogButton* pressed = (within && window && window->isVisible()) ? dialog.ShowModalWithin(window)
                                                                             : dialog.ShowModal();
    // The cancel button is checked by address first, so the fallback cancel button, which has no
    // entry, still answers IDCANCEL.
    if (pressed == &dialog.CancelButton)
        return modTaskDialog::IDCANCEL;
    // Other buttons are mapped back by caption, case-insensitively, and the first match wins: two
    // entries with equal captions both report the first one's ID. A null result compares as an
    // empty caption.
    const QString caption = pressed ? pressed->Caption : QString();
    for (const auto& button : Buttons)
        if (button && button->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return button->ID;
    return modTaskDialog::IDNONE;
}

void NBTaskDialogIndirect::ShowModal_TaskDialogIndirect(modTaskDialog::TaskDialogButtonID& buttonID,
                                                        modTaskDialog::TaskDialogButtonID& radioButtonID,
                                                        bool& verificationFlag) {
    // The Windows path is not built on this system: IsAvailable is never true,
    // so this is never reached. Answer as a box closed without a button.
    buttonID = modTaskDialog::IDNONE;
    radioButtonID = modTaskDialog::IDNONE;
    verificationFlag = false;
}

// Example: "  Ja " trims to "Ja", which is 2 code units, so the block is 8 bytes: 4 bytes of text
// followed by 4 zero bytes that end it.
QByteArray NBTaskDialogIndirect::UTF16String2MemoryBlock(const QString& text) {
    const QString trimmed = text.trimmed();
    // QString holds UTF-16 already: size() counts code units, so a character
    // outside the basic plane (two units) is covered.
    const qsizetype units = trimmed.size();
    QByteArray block(units * 2 + 4, '\0');
    std::memcpy(block.data(), trimmed.utf16(), std::size_t(units) * 2);
    return block;
}

QByteArray NBTaskDialogIndirect::Buttons_Create(std::vector<modTaskDialog::TaskDialogButton>& structures,
                                                std::vector<QByteArray>& blocks,
                                                const std::vector<NBTaskDialogIndirectButtonRef>& buttons,
                                                modTaskDialog::TaskDialogButtonID& defaultID) {
    // Reset first, so when no button is marked default the caller gets IDNONE.
    defaultID = modTaskDialog::IDNONE;
    // The blocks must not move once their addresses are taken.
    blocks.reserve(blocks.size() + buttons.size());
    for (const auto& button : buttons) {
        if (!button)
            throw NilObjectException(QStringLiteral("NBTaskDialogIndirect: a button is missing."));
        QString caption = LineEndsToBlank(button->Caption);
        // This is an equality test: the explanation line is appended only when Flags holds exactly
        // TDF_USE_COMMAND_LINKS.
        if (Flags == modTaskDialog::TDF_USE_COMMAND_LINKS)
            caption += QStringLiteral("\n") + button->CaptionExplanation;
        blocks.push_back(UTF16String2MemoryBlock(caption));
        modTaskDialog::TaskDialogButton entry;
        entry.nButtonID = button->ID;
        // The structure keeps a pointer into the block's bytes rather than a copy, so the block
        // has to outlive every use of the structure.
        entry.pszButtonText = reinterpret_cast<const char16_t*>(blocks.back().constData());
        structures.push_back(entry);
        if (button->Default)
            defaultID = button->ID;
    }
    QByteArray array;
    // structures may already hold earlier entries, and only the ones appended by this call are
    // copied. Example: with 3 entries already present and 2 buttons, first is 3 and the array
    // holds 2 structures.
    const std::size_t first = structures.size() - buttons.size();
    for (std::size_t i = first; i < structures.size(); ++i)
        array.append(reinterpret_cast<const char*>(&structures[i]), qsizetype(sizeof(modTaskDialog::TaskDialogButton)));
    return array;
}
