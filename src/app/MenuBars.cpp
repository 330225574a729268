/*
 * Builds the program's two shared menu bars from fixed item tables and sends their editing items
 * to whichever text field has the keyboard focus. newMenu and addItem give each menu and item an
 * object name, and Item() finds it again by that name anywhere in the bar, so other code reaches
 * items by name. Editing items call ApplyEdit with the focus widget as it is when they fire.
 * ApplyEdit picks the widget's kind and applies the command or declines it. InstallShortcuts()
 * gives a dialog the same commands as its own actions.
 */
#include "MenuBars.h"

#include "App.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// "Cmd+" shortcuts of the menu tables become Ctrl+ on this system.
QKeySequence shortcutFor(const QString& text) {
    // Only the text is rewritten before PortableText parses it, so "Cmd+Q" becomes "Ctrl+Q". Qt
    // maps Ctrl to the Command key on macOS and to Control elsewhere.
    QString keys = text;
    keys.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    return QKeySequence(keys, QKeySequence::PortableText);
}

// The menu is a child of the bar, which owns it. Its menu action gets the same name as the menu,
// so findItem, which only looks for actions, finds the menu by that name too.
QMenu* newMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    QMenu* menu = new QMenu(caption, bar);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setVisible(true);
    bar->addMenu(menu);
    return menu;
}

// A caption of exactly "-" yields a separator, and any shortcut given with it is ignored. Both
// kinds get the name, so separators can be looked up like items.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut = {}) {
    QAction* item;
    if (caption == QLatin1String("-")) {
        item = menu->addSeparator();
    } else {
        item = menu->addAction(caption);
        if (!shortcut.isEmpty())
            item->setShortcut(shortcutFor(shortcut));
    }
    item->setObjectName(name);
    item->setVisible(true);
    return item;
}

// findChildren searches recursively, so items inside submenus such as the folder menu are found.
// When several actions share a name, the first in that list is taken.
QAction* findItem(const QMenuBar* bar, const QString& name) {
    const QList<QAction*> all = bar->findChildren<QAction*>(name);
    return all.isEmpty() ? nullptr : all.first();
}

// The command is captured by value and the focus widget is read only when the item fires, so one
// connection serves whatever field is focused then. The item as context object ends the connection
// when the item is destroyed, and the answer of ApplyEdit is dropped.
void connectEdit(QAction* item, MenuCommands::Edit command) {
    QObject::connect(item, &QAction::triggered, item,
                     [command] { MenuCommands::ApplyEdit(QApplication::focusWidget(), command); });
}

}  // namespace

// The order of these calls is the left-to-right order of the menus in the bar.
MainMenuBar::MainMenuBar() {
    setObjectName(QStringLiteral("mnuMainMenuBar"));
    DateiMenu();
    mnuBearbeiten_Menu();
    mnuExtras();
    HilfeMenu();
}

QAction* MainMenuBar::Item(const QString& name) const { return findItem(this, name); }

QString MainMenuBar::MakerDomain() { return QStringLiteral("www.pedavo.de"); }

void MainMenuBar::DateiMenu() {
    QMenu* menu = newMenu(this, QStringLiteral("DateiMenu"), QStringLiteral("&Ablage"));
    // The folder submenu hangs off the file menu, not the bar, and its two items get no handler
    // here.
    QMenu* folder = new QMenu(QStringLiteral("&Ordner"), menu);
    folder->setObjectName(QStringLiteral("mniFolder"));
    folder->menuAction()->setObjectName(QStringLiteral("mniFolder"));
    menu->addMenu(folder);
    addItem(folder, QStringLiteral("mniFolder_Settings"), QStringLiteral("&Einstellungen"));
    addItem(folder, QStringLiteral("mniFolder_Programm"), QStringLiteral("&Programm"));
    addItem(menu, QStringLiteral("mniFileSep9"), QStringLiteral("-"));
    QAction* quit = addItem(menu, QStringLiteral("DateiBeenden"), QStringLiteral("&Beenden"), QStringLiteral("Cmd+Q"));
    // QuitRole lets Qt on macOS move the item into the application menu. The queued connection
    // runs the quit only after the triggered signal has returned.
    quit->setMenuRole(QAction::QuitRole);
    // The application's quit, which also gives up a test mail under way.
    connect(quit, &QAction::triggered, qApp, [] {
        if (App* app = App::Instance())
            app->Quit();
        else
            QApplication::closeAllWindows();
    }, Qt::QueuedConnection);
}

// Items are added top to bottom in this order. Every one except the two separators goes through
// connectEdit, and Clear has no shortcut.
void MainMenuBar::mnuBearbeiten_Menu() {
    using MenuCommands::Edit;
    QMenu* menu = newMenu(this, QStringLiteral("mnuBearbeiten_Menu"), QStringLiteral("&Bearbeiten"));
    connectEdit(addItem(menu, QStringLiteral("mnuBearbeiten_Widerrufen"), QStringLiteral("&Widerrufen"), QStringLiteral("Cmd+Z")),
                Edit::Undo);
    addItem(menu, QStringLiteral("UntitledSeparator"), QStringLiteral("-"));
    connectEdit(addItem(menu, QStringLiteral("BearbeitenAusschneiden"), QStringLiteral("&Ausschneiden"), QStringLiteral("Cmd+X")),
                Edit::Cut);
    connectEdit(addItem(menu, QStringLiteral("mnuBearbeiten_Kopieren"), QStringLiteral("&Kopieren"), QStringLiteral("Cmd+C")),
                Edit::Copy);
    connectEdit(addItem(menu, QStringLiteral("mnuBearbeiten_Einsetzen"), QStringLiteral("&Einsetzen"), QStringLiteral("Cmd+V")),
                Edit::Paste);
    connectEdit(addItem(menu, QStringLiteral("mnuBearbeiten_Loeschen"), QStringLiteral("&Löschen")), Edit::Clear);
    addItem(menu, QStringLiteral("UntitledMenu1"), QStringLiteral("-"));
    connectEdit(addItem(menu, QStringLiteral("mnuBearbeiten_SelectAll"), QStringLiteral("&Alle auswählen"), QStringLiteral("Cmd+A")),
                Edit::SelectAll);
}

// The update item is only named here and gets no connection, like the help items below.
void MainMenuBar::mnuExtras() {
    QMenu* menu = newMenu(this, QStringLiteral("mnuExtras"), QStringLiteral("E&xtras"));
    addItem(menu, QStringLiteral("mniExtrasUpdate"), QStringLiteral("Programm &updaten..."));
}

void MainMenuBar::HilfeMenu() {
    QMenu* menu = newMenu(this, QStringLiteral("HilfeMenu"), QStringLiteral("&Hilfe"));
    addItem(menu, QStringLiteral("mniHelpWiki"), QStringLiteral("&Anleitung anzeigen"), QStringLiteral("F1"));
    addItem(menu, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"));
    addItem(menu, QStringLiteral("mniHelpHomepage"), QStringLiteral("&Homepage '") + MakerDomain() + QLatin1Char('\''));
    addItem(menu, QStringLiteral("mniHelpDownload"), QStringLiteral("&Downloadseite"));
    addItem(menu, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"));
    QAction* about = addItem(menu, QStringLiteral("mniHelpAbout"), QStringLiteral("&Infos über..."));
    // AboutRole lets Qt on macOS place the item in the application menu.
    about->setMenuRole(QAction::AboutRole);
}

ModalDialogMenuBar::ModalDialogMenuBar() {
    setObjectName(QStringLiteral("mnuCocoaModalDialog"));
    mniMainEdit();
}

QAction* ModalDialogMenuBar::Item(const QString& name) const { return findItem(this, name); }

void ModalDialogMenuBar::mniMainEdit() {
    using MenuCommands::Edit;
    QMenu* menu = newMenu(this, QStringLiteral("mniMainEdit"), QStringLiteral("&Bearbeiten"));
    connectEdit(addItem(menu, QStringLiteral("EditCut"), QStringLiteral("&Ausschneiden"), QStringLiteral("Cmd+X")), Edit::Cut);
    connectEdit(addItem(menu, QStringLiteral("EditCopy"), QStringLiteral("&Kopieren"), QStringLiteral("Cmd+C")), Edit::Copy);
    connectEdit(addItem(menu, QStringLiteral("EditPaste"), QStringLiteral("E&insetzen"), QStringLiteral("Cmd+V")), Edit::Paste);
    connectEdit(addItem(menu, QStringLiteral("EditClear"), QStringLiteral("&Löschen")), Edit::Clear);
    addItem(menu, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"));
    connectEdit(addItem(menu, QStringLiteral("EditSelectAll"), QStringLiteral("Alles &markieren"), QStringLiteral("Cmd+A")),
                Edit::SelectAll);
}

// A null dialog is ignored. The dynamic property marks a dialog that already has its actions, so a
// second call adds no duplicates.
void ModalDialogMenuBar::InstallShortcuts(QWidget* dialog) {
    if (!dialog || dialog->property("pvEditShortcuts").toBool())
        return;
    dialog->setProperty("pvEditShortcuts", true);
    using MenuCommands::Edit;
    // Unlike the menu tables, these use QKeySequence's standard keys, which Qt resolves to each
    // platform's own bindings.
    const struct {
        const char* name;
        QKeySequence keys;
        Edit command;
    } commands[] = {
        {"EditCut", QKeySequence::Cut, Edit::Cut},
        {"EditCopy", QKeySequence::Copy, Edit::Copy},
        {"EditPaste", QKeySequence::Paste, Edit::Paste},
        {"EditSelectAll", QKeySequence::SelectAll, Edit::SelectAll},
    };
    for (const auto& c : commands) {
        // Each action is a child of the dialog and is deleted with it. Its name matches the item
        // of the same command in the dialog menu bar.
        QAction* action = new QAction(dialog);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setShortcut(c.keys);
        // Text fields handle these keys themselves while focused; the dialog's
        // action only takes them when another control has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connectEdit(action, c.command);
        dialog->addAction(action);
    }
}

// The bar is made without a parent. QPointer turns null if the bar is ever deleted, so the next
// call builds a new one instead of returning a dangling pointer.
MainMenuBar* mnuMainMenuBar() {
    static QPointer<MainMenuBar> instance;
    if (!instance)
        instance = new MainMenuBar();
    return instance;
}

ModalDialogMenuBar* mnuCocoaModalDialog() {
    static QPointer<ModalDialogMenuBar> instance;
    if (!instance)
        instance = new ModalDialogMenuBar();
    return instance;
}

namespace MenuCommands {

namespace {

// The commands on a multi-line text control (QTextEdit or QPlainTextEdit).
template <class TextControl>
void ApplyTextEdit(TextControl* text, Edit command) {
    switch (command) {
    case Edit::Undo: text->undo(); break;
    case Edit::Cut: text->cut(); break;
    case Edit::Copy: text->copy(); break;
    case Edit::Paste: text->paste(); break;
    // textCursor() hands back a copy, but editing through it still changes the document. With no
    // selection, nothing is removed.
    case Edit::Clear: text->textCursor().removeSelectedText(); break;
    case Edit::SelectAll: text->selectAll(); break;
    }
}

}  // namespace

// A combo box is handled through its line edit. A combo without one yields null, which every
// qobject_cast below passes over, so the call answers false.
bool ApplyEdit(QWidget* focused, Edit command) {
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        focused = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        // A masked field never hands its text to the clipboard.
        const bool masked = line->echoMode() != QLineEdit::Normal;
        switch (command) {
        case Edit::Undo: line->undo(); break;
        case Edit::Cut: if (masked) return false; line->cut(); break;
        case Edit::Copy: if (masked) return false; line->copy(); break;
        case Edit::Paste: line->paste(); break;
        // del() removes the selection, or the one character right of the cursor when nothing is
        // selected.
        case Edit::Clear: line->del(); break;
        case Edit::SelectAll: line->selectAll(); break;
        }
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        ApplyTextEdit(text, command);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        ApplyTextEdit(plain, command);
        return true;
    }
    // Any other widget, and a null one, declines the command.
    return false;
}

}  // namespace MenuCommands
