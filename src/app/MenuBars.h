#pragma once

#include <QMenuBar>
#include <QString>

class QAction;
class QWidget;

// The two shared menu bars of the program. A menu bar only describes its menus
// and items; what an item does is decided by the handler registered for the
// item's name (the item's objectName).

// The main menu bar: "&Ablage", "&Bearbeiten", "E&xtras", "&Hilfe". One shared
// instance, made at the first call of mnuMainMenuBar() and kept; the main window
// shows it as its own menu bar.
class MainMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    MainMenuBar();

    // Finds an item or menu by its name anywhere in the bar; nullptr when none.
    QAction* Item(const QString& name) const;

    // The maker's web domain, as shown in the caption of the homepage item.
    static QString MakerDomain();

private:
    void DateiMenu();
    void mnuBearbeiten_Menu();
    void mnuExtras();
    void HilfeMenu();
};

// The menu bar of modal dialogs: the single menu "&Bearbeiten". One shared
// instance. A dialog has no menu bar here, so InstallShortcuts() gives a
// dialog the menu's keyboard commands as its own actions instead.
class ModalDialogMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    ModalDialogMenuBar();

    QAction* Item(const QString& name) const;

    // Adds cut, copy, paste, clear and select-all with their shortcuts to the
    // dialog, acting on its focused text field. Adding them twice does nothing.
    static void InstallShortcuts(QWidget* dialog);

private:
    void mniMainEdit();
};

// The shared instances; made at the first call, the same object afterwards.
MainMenuBar* mnuMainMenuBar();
ModalDialogMenuBar* mnuCocoaModalDialog();

namespace MenuCommands {
// The platform's standard editing commands on the focused text field.
enum class Edit { Undo, Cut, Copy, Paste, Clear, SelectAll };
// Applies the command to the widget (a line edit, text edit or plain text edit,
// or a combo box's editor); answers whether the widget took it.
bool ApplyEdit(QWidget* focused, Edit command);
}  // namespace MenuCommands
