/*
 * Tests for the menu bars and menu commands. The main bar must be one shared instance with four
 * menus in a fixed order, and its items must match by object name, caption, shortcut, separator
 * and visibility, including one nested submenu. The modal-dialog bar carries a single edit menu
 * whose shortcuts can be installed on a dialog. Edit commands must act on a line edit, refuse to
 * take text out of a password field, and refuse a null widget.
 */
#include "app/MenuBars.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// One expected menu entry; a caption of "-" marks a separator, and then the shortcut is not
// compared.
struct Row {
    const char* name;
    const char* caption;  // "-" for a separator
    const char* shortcut;
};

// The ASSERT on the count ends only this helper, not the calling test, but it keeps actions[i++]
// from indexing past the end when a menu has fewer items than rows.
void expectItems(const QMenu* menu, std::initializer_list<Row> rows) {
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(rows.size())) << menu->title().toStdString();
    qsizetype i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* a = actions[i++];
        EXPECT_EQ(a->objectName(), QString::fromUtf8(row.name));
        // For a non-separator row, an empty shortcut string gives an empty QKeySequence, so an
        // item expected without a shortcut must really have none.
        if (QString::fromUtf8(row.caption) == QLatin1String("-")) {
            EXPECT_TRUE(a->isSeparator());
        } else {
            EXPECT_EQ(a->text(), QString::fromUtf8(row.caption));
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
        }
        // Checked for every row, separators included.
        EXPECT_TRUE(a->isVisible());
    }
}

}  // namespace

TEST(MainMenuBar, MenusItemsOrderAndShortcuts) {
    MainMenuBar* bar = mnuMainMenuBar();
    // A second call must return the same pointer, so the bar is built once and shared.
    ASSERT_EQ(bar, mnuMainMenuBar());

    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), "&Ablage");
    EXPECT_EQ(menus[1]->text(), "&Bearbeiten");
    EXPECT_EQ(menus[2]->text(), "E&xtras");
    EXPECT_EQ(menus[3]->text(), "&Hilfe");

    expectItems(menus[0]->menu(), {{"mniFolder", "&Ordner", ""},
                                   {"mniFileSep9", "-", ""},
                                   {"DateiBeenden", "&Beenden", "Ctrl+Q"}});
    // The first item of the first menu is a submenu, and its own menu() holds the nested entries.
    expectItems(menus[0]->menu()->actions()[0]->menu(),
                {{"mniFolder_Settings", "&Einstellungen", ""}, {"mniFolder_Programm", "&Programm", ""}});
    expectItems(menus[1]->menu(), {{"mnuBearbeiten_Widerrufen", "&Widerrufen", "Ctrl+Z"},
                                   {"UntitledSeparator", "-", ""},
                                   {"BearbeitenAusschneiden", "&Ausschneiden", "Ctrl+X"},
                                   {"mnuBearbeiten_Kopieren", "&Kopieren", "Ctrl+C"},
                                   {"mnuBearbeiten_Einsetzen", "&Einsetzen", "Ctrl+V"},
                                   {"mnuBearbeiten_Loeschen", "&Löschen", ""},
                                   {"UntitledMenu1", "-", ""},
                                   {"mnuBearbeiten_SelectAll", "&Alle auswählen", "Ctrl+A"}});
    expectItems(menus[2]->menu(), {{"mniExtrasUpdate", "Programm &updaten...", ""}});
    expectItems(menus[3]->menu(), {{"mniHelpWiki", "&Anleitung anzeigen", "F1"},
                                   {"UntitledSeparator0", "-", ""},
                                   {"mniHelpHomepage", "&Homepage 'www.pedavo.de'", ""},
                                   {"mniHelpDownload", "&Downloadseite", ""},
                                   {"UntitledSeparator1", "-", ""},
                                   {"mniHelpAbout", "&Infos über...", ""}});
    // Lookup by object name also reaches entries inside the submenu; an unknown name gives null.
    EXPECT_EQ(bar->Item("mniFolder_Programm")->text(), "&Programm");
    EXPECT_EQ(bar->Item("missing"), nullptr);
}

TEST(ModalDialogMenuBar, EditMenuAndDialogShortcuts) {
    ModalDialogMenuBar* bar = mnuCocoaModalDialog();
    // Like the main bar, this one must be one shared instance.
    ASSERT_EQ(bar, mnuCocoaModalDialog());
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&Bearbeiten");
    expectItems(bar->actions()[0]->menu(), {{"EditCut", "&Ausschneiden", "Ctrl+X"},
                                            {"EditCopy", "&Kopieren", "Ctrl+C"},
                                            {"EditPaste", "E&insetzen", "Ctrl+V"},
                                            {"EditClear", "&Löschen", ""},
                                            {"UntitledSeparator0", "-", ""},
                                            {"EditSelectAll", "Alles &markieren", "Ctrl+A"}});

    QDialog dialog;
    // Installing twice must not duplicate anything: the dialog still holds four actions, as many
    // as the edit items above that carry a shortcut.
    ModalDialogMenuBar::InstallShortcuts(&dialog);
    ModalDialogMenuBar::InstallShortcuts(&dialog);
    EXPECT_EQ(dialog.actions().size(), 4);
}

TEST(MenuCommands, EditCommandsActOnTheFocusedFieldButNeverCopyAMaskedOne) {
    QLineEdit field;
    field.setText("geheim");
    field.selectAll();
    // With the whole text selected, Clear empties a plain field and reports success.
    EXPECT_TRUE(MenuCommands::ApplyEdit(&field, MenuCommands::Edit::Clear));
    EXPECT_EQ(field.text(), "");

    field.setText("geheim");
    field.setEchoMode(QLineEdit::Password);
    field.selectAll();
    // In password mode, Cut reports failure and leaves the text in place; a null widget also gets
    // false rather than a crash.
    EXPECT_FALSE(MenuCommands::ApplyEdit(&field, MenuCommands::Edit::Cut));
    EXPECT_EQ(field.text(), "geheim");
    EXPECT_FALSE(MenuCommands::ApplyEdit(nullptr, MenuCommands::Edit::Copy));
}
