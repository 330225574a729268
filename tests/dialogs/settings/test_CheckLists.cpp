// The fixed check lists: ignored empty values and ignored hints. Rows read
// with CSettings::AsBoolean and their defaults, written as "1" or "0" under
// the row key, other keys of the section untouched.
#include "DialogWorld.h"

#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/settings/dlgSettings_EmptyValues.h"
#include "dialogs/settings/dlgSettings_IgnoreHints.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"
#include "windows/main/DialogRegistry.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>

namespace {

// The helpers read a lstCheckBox row by row, from 0 up to Data_Count, in the order the list shows.
class CheckListsTest : public DialogWorld {
protected:
    static QStringList Captions(const lstCheckBox* list) {
        QStringList captions;
        for (qint64 row = 0; row < list->Data_Count(); ++row) captions << list->Data_Caption(row);
        return captions;
    }
    static QList<bool> Checks(const lstCheckBox* list) {
        QList<bool> checks;
        for (qint64 row = 0; row < list->Data_Count(); ++row) checks << list->Data_Check(row);
        return checks;
    }
    static QString Heading(const lstCheckBox* list, int column) { return list->horizontalHeaderItem(column)->text(); }
};

}  // namespace

TEST_F(CheckListsTest, EmptyValuesWithoutSectionShowThreeTickedRowsAndOkLeavesTheFile) {
    Open();
    const QByteArray before = FileBytes();
    // The modification time is kept because OK without changes must not even rewrite the file.
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    dlgSettings_EmptyValues* dialog = dlgSettings_EmptyValues_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Leere Werte ignorieren");
    EXPECT_EQ(dialog->size(), QSize(440, 310));
    EXPECT_EQ(dialog->labSubtitle1()->text(), "Feldnamen festlegen");
    EXPECT_TRUE(dialog->labSubtitle1()->font().bold());
    EXPECT_EQ(dialog->lstIgnore()->geometry(), QRect(42, 47, 378, 200));
    EXPECT_EQ(dialog->sepButtons()->geometry(), QRect(0, 260, 440, 4));
    EXPECT_FALSE(dialog->lstIgnore()->horizontalHeader()->isHidden());
    // The tick column carries only a single space as its heading.
    EXPECT_EQ(Heading(dialog->lstIgnore(), 0), " ");
    EXPECT_EQ(Heading(dialog->lstIgnore(), 1), "Feldname (XML)");
    EXPECT_EQ(Captions(dialog->lstIgnore()), (QStringList{"Adressdaten", "Schülerdaten", "Kontaktdaten"}));
    EXPECT_EQ(Checks(dialog->lstIgnore()), (QList<bool>{true, true, true}));
    // A row's key differs from its caption. When the file has no entry for that key, the key is
    // written in lower case ("studentdata", below).
    EXPECT_EQ(dialog->lstIgnore()->Data_Key(1).StringValue(), "studentData");
    EXPECT_EQ(dialog->lstIgnore()->SelectedIndex(), -1);
    dialog->btnOK()->click();
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);

    // Unticking one row writes that key alone.
    dialog = dlgSettings_EmptyValues_Shared();
    // Unticking row 1 writes only that row, because the other two still match their default of
    // true.
    dialog->lstIgnore()->Data_Check(1, false);
    dialog->btnOK()->click();
    EXPECT_EQ(SectionBytes("ignoreemptyvalues"), "studentdata=0\n") << FileBytes().toStdString();
}

TEST_F(CheckListsTest, StoredTextsReadByAsBooleanAndOkRewritesThemKeepingTheLetters) {
    // "JA" is true for AsBoolean, "yes" false; the stored letters of the key stay.
    Open("[ignoreemptyvalues]\nStudentData=JA\npersonaldata=yes\nContactData= wahr \nother=x\n");
    dlgSettings_EmptyValues* dialog = dlgSettings_EmptyValues_Shared();
    EXPECT_EQ(Checks(dialog->lstIgnore()), (QList<bool>{false, true, true}));
    dialog->btnOK()->click();
    // OK rewrites each row key found in the file as 1 or 0, keeping its order and its letters, and
    // leaves "other" untouched.
    EXPECT_EQ(SectionBytes("ignoreemptyvalues"), "StudentData=1\npersonaldata=0\nContactData=1\nother=x\n");

    const struct {
        const char* stored;
        bool ticked;
    } cases[] = {{"1", true}, {"TRUE", true}, {"Ja", true}, {"wahr", true}, {"0", false},
                 {"yes", false}, {"2", false}, {"nein", false}};
    // Each case opens a fresh file. The entry for row 5 is stored as "BUR", and the written line
    // keeps those capitals.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Open(QByteArray("[ignorehints]\nBUR=") + c.stored + "\n");
        dlgSettings_IgnoreHints* hints = dlgSettings_IgnoreHints_Shared();
        // Data_Check(row) reads a tick, while Data_Check(row, value) sets one.
        EXPECT_EQ(hints->lstIgnore()->Data_Check(5), c.ticked);
        hints->btnOK()->click();
        EXPECT_EQ(SectionBytes("ignorehints"), QByteArray(c.ticked ? "BUR=1\n" : "BUR=0\n"));
    }
}

TEST_F(CheckListsTest, IgnoreHintsWithoutSectionShowThirteenUntickedRowsAndTickingWritesOneKey) {
    Open();
    const QByteArray before = FileBytes();
    dlgSettings_IgnoreHints* dialog = dlgSettings_IgnoreHints_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Hinweise ignorieren");
    EXPECT_EQ(dialog->labSubtitle1()->text(), "Zu ignorierende Hinweise auswählen:");
    EXPECT_EQ(dialog->labSubtitle1()->geometry(), QRect(20, 15, 400, 20));
    EXPECT_EQ(Heading(dialog->lstIgnore(), 0), " Ignorieren?");
    EXPECT_EQ(Heading(dialog->lstIgnore(), 1), "Hinweis");
    const QStringList captions = Captions(dialog->lstIgnore());
    ASSERT_EQ(captions.size(), 13);
    EXPECT_EQ(captions.first(), "Semester nicht vorhanden");
    EXPECT_EQ(captions.last(), "Schüler nicht vorhanden");
    // Unlike the empty-value rows, all thirteen hint rows default to unticked.
    EXPECT_EQ(Checks(dialog->lstIgnore()), QList<bool>(13, false));
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);

    dialog = dlgSettings_IgnoreHints_Shared();
    // The row is found by its caption and must be row 5, whose key is "bur".
    const qint64 row = dialog->lstIgnore()->Data_PosOfCaption("Postleitzahl wird nicht geliefert");
    ASSERT_EQ(row, 5);
    EXPECT_EQ(dialog->lstIgnore()->Data_Key(row).StringValue(), "bur");
    dialog->lstIgnore()->Data_Check(row, true);
    dialog->btnOK()->click();
    // With no section in the file, the new section holds only the ticked key, in lower case.
    EXPECT_EQ(SectionBytes("ignorehints"), "bur=1\n");
    // The section stands behind the others, as the store appends it.
    EXPECT_TRUE(FileBytes().endsWith("[ignorehints]\nbur=1\n")) << FileBytes().toStdString();
}

TEST_F(CheckListsTest, CancelAfterChangesLeavesTheFileAndTheResult) {
    Open("[ignorehints]\nnoclass=1\n");
    const QByteArray before = FileBytes();
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // Both dialogs share the dlgSettings_CheckList base: kind 0 is the empty-value dialog,
        // kind 1 the hint dialog.
        dlgSettings_CheckList* dialog = kind == 0 ? static_cast<dlgSettings_CheckList*>(dlgSettings_EmptyValues_Shared())
                                                  : dlgSettings_IgnoreHints_Shared();
        // Every row is set to the opposite of row 0's current tick, so at least row 0 differs from
        // the file before Cancel.
        dialog->lstIgnore()->Data_Check_All(!dialog->lstIgnore()->Data_Check(0));
        dialog->btnCancel()->click();
        EXPECT_EQ(ModalResult(), 0);
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(CheckListsTest, TheRegistryOpensEachFilterAndImportDialogForItsKey) {
    Open();
    RegisterSettingsDialogs();
    const struct {
        const char* key;
        const char* title;
    } cases[] = {{"emptyvalues", "Leere Werte ignorieren"},     {"ignorehints", "Hinweise ignorieren"},
                 {"exclude", "XML-Pfade ausschliessen"},        {"excludelogins", "Beständige Logins festlegen"},
                 {"excludeteachers", "Import von Lehrpersonen"}, {"excludegroups", "Import von Gruppen"},
                 {"excludeclasses", "Import von Schulklassen"},  {"importstudents", "Import von Lernenden"},
                 {"import", "Weitere Importeinstellungen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each registry key must yield a dialog with its own title. The dialog is deleted at once
        // so none stays open for the next key.
        QWidget* dialog = DialogRegistry::Settings().Dialog(QString::fromLatin1(c.key));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        delete dialog;
    }
    // The registry is cleared so that later tests do not inherit these registrations.
    DialogRegistry::Settings().Clear();
}
