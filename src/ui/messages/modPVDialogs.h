#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QPushButton;
class QWidget;

// Every dialog of the program is opened through Dialog_Show: a log line, a
// modal frame without minimise button, the button row laid out by control
// name, the dialog's own Load (infDialog, ui/controls/infDialog.h) with the
// right to refuse, a place centred over the parent, then a real modal show.
// Application's thread only.
//
// Two result channels live here: ModalResult (reset to 0 by every
// Dialog_Show; only the update wizard writes it, while it is open) and
// ModalParameter (the parameter of the latest Dialog_Show). The settings and
// task dialogs report through the application object's own ModalResult
// instead; the two are different channels.
namespace modPVDialogs {

// ---- Result channels --------------------------------------------------------------

qint64 ModalResult();
void ModalResult(qint64 value);
qint64 ModalParameter();
void ModalParameter(qint64 value);

// ---- Showing ------------------------------------------------------------------------

// Shows the window modally and returns when it has closed (or was closed
// unshown because its Load answered a negative number). A QDialog runs
// QDialog::exec(); any other window is shown application-modal and waited
// for until it is hidden or deleted. No parent: the application's
// ActiveWindow (the main window). The window is centred over the parent
// when its placement (property kPlacementProperty) is 1 (over the parent,
// also when the property is missing) or 0 (default) with a non-negative Load;
// any other placement is not moved. A window without a menu bar of its own
// gets the modal-dialog shortcuts through the hook below. Exceptions of Load
// or of the show pass to the caller; the window is then not listed.
void Dialog_Show(QWidget* window, qint64 parameter = 0, QWidget* parent = nullptr);

// Centres the window over the parent (no parent: the ActiveWindow).
void Dialog_CenterToParentWindow(QWidget* window, QWidget* parent);

// The most recent dialog open through Dialog_Show; nullptr when none.
QWidget* Dialog_GetFrontMostWindow();

// The deferred menu-bar refresh of one older system version (10.11); runs
// only through the deferred call of Dialog_Show.
void SetCocoaMenuBar();

// The dynamic property that holds a window's placement: 0 default placement,
// 1 over the parent window (the design of every dialog here), other values:
// left to the platform.
inline constexpr const char* kPlacementProperty = "Placement";

// The frame every dialog of the program starts with: the object name, a
// movable modal window without close, minimise, maximise and full-screen
// buttons, the title, and placement over its parent (kPlacementProperty 1).
void Dialog_Frame(QWidget* dialog, const QString& name, const QString& title);

// The shared menu bar of modal dialogs belongs to the application above this
// library. The application sets this hook at start-up; Dialog_Show calls it
// with every dialog that has no menu bar of its own, before the dialog is
// shown (the application wires it to ModalDialogMenuBar::InstallShortcuts, so
// the dialog gets cut, copy, paste, clear and select-all as its own keyboard
// commands). The hook must be idempotent. Answers the previous hook.
using MenuBarHook = std::function<void(QWidget* dialog)>;
MenuBarHook SetModalMenuBarHook(MenuBarHook hook);

// ---- Button layout -------------------------------------------------------------------

// Lays out the push buttons with the agreed names (case ignored; the last of
// a name in the window's control order counts) along the bottom edge, their
// bottom at H - 13: right group from W - 30 leftwards, 10 apart: btnNext
// "&Fortfahren", btnPrevious "&Zurück", btnOK "&OK", btnCancel "Abbre&chen"
// (here only without btnPrevious), btnApply "Ü&bernehmen"; left group from 15
// rightwards: btnAction, btnUser, btnCancel (with btnPrevious), btnHelp,
// btnPermissions "Einsicht...". An 80-wide button becomes 100 wide. On a
// resizable window the buttons follow the bottom edge and their group's side.
// Running it again changes nothing.
void Dialog_AlignButtons(QWidget* window);
// Places one button (nullptr: nothing) and advances the running position.
void Dialog_AlignButton(QPushButton* button, bool right, qint64& position, qint64 bottom, const QString& caption);
// Default (Return) and cancel (Escape) marks by name: btnClose neither;
// btnCancel cancel; btnNext and btnOK default; btnApply not default beside
// btnOK; a lone btnClose default; a btnCancel without btnOK and btnNext
// becomes "&Fertig", default, not cancel. Marks no rule touches stay. Only
// the buttons named here are default: every push button of the window loses
// Qt's automatic default (autoDefault).
void Dialog_ButtonDefaultSettings(QWidget* window);

// The cancel mark of a push button (Escape pushes it in Dialog_Show's modal
// show): the dynamic property "Cancel".
bool ButtonIsCancel(const QPushButton* button);
void ButtonSetCancel(QPushButton* button, bool cancel);

}  // namespace modPVDialogs
