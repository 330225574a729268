// The class, student and further import dialogs: gated boxes, the class
// teacher maxima with the conversion of their older form, the class key
// list (not strict), dazvm, onlyniveau and the inverted backup switch.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_ExcludeClasses.h"
#include "dialogs/settings/dlgSettings_Import.h"
#include "dialogs/settings/dlgSettings_ImportStudents.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/lists/lstPopup.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QFileInfo>

namespace {

// Appended to the caption of each box whose data the selected solution does not deliver.
const QString kNotPossible = QStringLiteral(" (mit ausgewählter SV nicht möglich)");

class ImportDialogsTest : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        // Every message box is answered with the action button, so boxes raised during a test,
        // such as for an invalid pasted key, do not block it.
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
    }
    // Writes a solution description Test.ini, with CRLF line ends and a [delivery] section, into
    // the SV folder, and returns the settings line that selects it.
    QByteArray Solution(const QByteArray& delivery) {
        TestSupport::WriteFile(esSV + "/Test.ini", "[delivery]\r\n" + delivery);
        return "sv=Test\n";
    }
    // A solution delivering all four staff kinds, so that their boxes are enabled.
    QByteArray AllStaff() { return Solution("proxy=1\r\nshp=1\r\nssa=1\r\nflp=1\r\n"); }
    // Renders the list as "+caption" for ticked rows and "-caption" for the others, joined by "|",
    // for example "+1A|-2B".
    static QString Rows(const lstCheckBox* list) {
        QStringList rows;
        for (qint64 row = 0; row < list->Data_Count(); ++row)
            rows << (list->Data_Check(row) ? "+" : "-") + list->Data_Caption(row);
        return rows.join("|");
    }
    // Index -1 stands for the selected row, whose key is returned as a number.
    static qint64 Selected(const lstPopup* popup) { return popup->Data_Key(-1).Int64Value(); }
};

}  // namespace

TEST_F(ImportDialogsTest, ClassDefaultsConvertTheOlderFormAndOkWritesTheMaxima) {
    Open(AllStaff());
    dlgSettings_ExcludeClasses* dialog = dlgSettings_ExcludeClasses_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Import von Schulklassen");
    EXPECT_EQ(dialog->size(), QSize(520, 740));
    EXPECT_EQ(dialog->Keys().lstExclude->geometry(), QRect(20, 475, 250, 205));
    EXPECT_EQ(dialog->Keys().btnAdd->geometry().topLeft(), QPoint(282, 531));
    EXPECT_EQ(dialog->Keys().btnRemove->geometry().topLeft(), QPoint(282, 603));
    EXPECT_EQ(dialog->Keys().btnRemoveAll->geometry().topLeft(), QPoint(282, 639));
    EXPECT_FALSE(dialog->Keys().labSubtitle1->font().bold());
    EXPECT_EQ(dialog->Keys().lstExclude->horizontalHeaderItem(1)->text(), "Klassenschlüssel");
    EXPECT_FALSE(dialog->chkCreateClasses()->isChecked());
    EXPECT_TRUE(dialog->chkNewClassesUseFKey()->isChecked());
    EXPECT_FALSE(dialog->chkNewClassesUseFKey()->isEnabled());
    EXPECT_FALSE(dialog->chkNewClassesInPreparation()->isChecked());
    // With no stored value, the minimum number of classes shows 5.
    EXPECT_EQ(dialog->edtMinClasses()->text(), "5");
    EXPECT_TRUE(dialog->chkImportKLP()->isChecked());
    EXPECT_TRUE(dialog->lstClassTeachersMaxKLP()->isEnabled());
    for (chkCheckBox* box : {dialog->chkImportProxy(), dialog->chkImportSHP(), dialog->chkImportSSA(),
                             dialog->chkImportFLP()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
    }
    EXPECT_EQ(dialog->lstClassTeachersMaxKLP()->Data_Count(), 4);
    EXPECT_EQ(dialog->lstClassTeachersMaxWLP()->Data_Count(), 4);
    // With nothing stored, the maxima come up as 3 and 0.
    EXPECT_EQ(Selected(dialog->lstClassTeachersMaxKLP()), 3);
    EXPECT_EQ(Selected(dialog->lstClassTeachersMaxWLP()), 0);
    // Maxima that came from conversion, not from stored keys, are marked in bold orange (218, 78,
    // 20).
    for (labLabel* label : {dialog->labClassTeachersMaxKLP(), dialog->labClassTeachersMaxWLP()}) {
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(218, 78, 20));
    }
    dialog->btnOK()->click();
    // OK writes only the two maxima keys and leaves out the older classteachers and
    // onlyfirstteacher keys.
    const QByteArray import = SectionBytes("import");
    EXPECT_TRUE(import.contains("classteachers_max_klp=3\n")) << import.toStdString();
    EXPECT_TRUE(import.contains("classteachers_max_wlp=0\n")) << import.toStdString();
    EXPECT_FALSE(import.contains("classteachers=")) << import.toStdString();
    EXPECT_FALSE(import.contains("onlyfirstteacher")) << import.toStdString();

    // Converted once: the next opening shows the stored maxima, unmarked.
    dialog = dlgSettings_ExcludeClasses_Shared();
    // Since the maxima are now stored, they are no longer marked.
    EXPECT_FALSE(dialog->labClassTeachersMaxKLP()->font().bold());
}

// In the older form the total fills klp up to 3 and the rest goes to wlp: 5 gives 3 and 2, 4 gives
// 3 and 1, 2 gives 2 and 0, and onlyfirstteacher gives 1 and 0, while 9 and -2 both give 3 and 3.
// Once classteachers_max_klp is present, the older key is ignored and nothing is marked: 7 and -1
// give 3, and "abc" gives 0. An empty max_klp counts as missing, so classteachers=6 is converted.
TEST_F(ImportDialogsTest, ClassTeacherMaximaFromBothForms) {
    const struct {
        const char* stored;
        qint64 klp;
        qint64 wlp;
        bool marked;
    } cases[] = {
        {"classteachers=5\n", 3, 2, true},
        {"classteachers=5\nonlyfirstteacher=1\n", 1, 0, true},
        {"classteachers=9\n", 3, 3, true},
        {"classteachers=-2\n", 3, 3, true},
        {"classteachers=2\n", 2, 0, true},
        {"classteachers=4\n", 3, 1, true},
        {"classteachers_max_klp=2\nclassteachers=5\n", 2, 0, false},
        {"classteachers_max_klp=7\nclassteachers_max_wlp=-1\n", 3, 3, false},
        {"classteachers_max_klp=abc\nclassteachers_max_wlp=1\n", 0, 1, false},
        {"classteachers_max_klp=\nclassteachers=6\n", 3, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Open(AllStaff() + "[import]\n" + c.stored);
        dlgSettings_ExcludeClasses* dialog = dlgSettings_ExcludeClasses_Shared();
        EXPECT_EQ(Selected(dialog->lstClassTeachersMaxKLP()), c.klp);
        EXPECT_EQ(Selected(dialog->lstClassTeachersMaxWLP()), c.wlp);
        EXPECT_EQ(dialog->labClassTeachersMaxWLP()->font().bold(), c.marked);
        // Cancel keeps each conversion out of the file before the next case opens.
        dialog->btnCancel()->click();
    }
}

TEST_F(ImportDialogsTest, GatedBoxesOfUndeliveredStaffAreLockedAndStoredAsZero) {
    const struct {
        QByteArray sv;
        const char* label;
        bool proxy, shp, ssa, flp;  // delivered
    } cases[] = {
        {"", "shp missing", true, false, true, true},
        {"", "no description", false, false, false, false},
    };
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label);
        // The first case's solution sets shp=0 and ssa=ja, and "ja" counts as delivered. The
        // second names a solution Fehlt that has no description file, so nothing counts as
        // delivered.
        const QByteArray sv = i == 0 ? Solution("proxy=1\r\nssa=ja\r\nflp=1\r\nshp=0\r\n") : QByteArray("sv=Fehlt\n");
        // All four are stored as 1, so any locked box shows unticked in spite of its stored 1.
        Open(sv + "[import]\nproxy=1\nshp=1\nssa=1\nflp=1\n");
        dlgSettings_ExcludeClasses* dialog = dlgSettings_ExcludeClasses_Shared();
        const struct {
            chkCheckBox* box;
            const char* caption;
            bool delivered;
        } boxes[] = {{dialog->chkImportProxy(), "Stellvertretung/Vikariat importieren", c.proxy},
                     {dialog->chkImportSHP(), "Heilpädagogen importieren", c.shp},
                     {dialog->chkImportSSA(), "Schulsozialarbeiter importieren", c.ssa},
                     {dialog->chkImportFLP(), "Förderlehrpersonen importieren", c.flp}};
        for (const auto& b : boxes) {
            const QString caption = QString::fromUtf8(b.caption);
            EXPECT_EQ(b.box->Caption(), b.delivered ? caption : caption + kNotPossible);
            EXPECT_EQ(b.box->isEnabled(), b.delivered);
            EXPECT_EQ(b.box->isChecked(), b.delivered);
        }
        dialog->btnOK()->click();
        const QByteArray import = SectionBytes("import");
        const auto bit = [](bool on) { return QByteArray(on ? "1" : "0"); };
        const QByteArray expected = "proxy=" + bit(c.proxy) + "\nshp=" + bit(c.shp) + "\nssa=" + bit(c.ssa) +
                                    "\nflp=" + bit(c.flp) + "\n";
        // OK writes 0 for each undelivered box, and the section starts with the four keys in the
        // order proxy, shp, ssa, flp.
        EXPECT_TRUE(import.startsWith(QByteArray(expected))) << import.toStdString();
    }
}

TEST_F(ImportDialogsTest, ClassKeysKeepDashesAndPasteLikeTheOtherKeyLists) {
    Open(AllStaff() + "[excludeclasses]\n1A=0\n");
    const ExcludedKeyList& keys = dlgSettings_ExcludeClasses_Shared()->Keys();
    // Typed keys are trimmed and uppercased, ä becomes AE, inner blanks are dropped, and dashes
    // and symbols stay: " 1a " becomes 1A, "2ä-b" becomes 2AE-B and "3 b" becomes 3B.
    for (const char* typed : {" 1a ", "2ä-b", "3 b", "4!%§"}) {
        keys.edtClassKey->setText(QString::fromUtf8(typed));
        keys.btnAdd->click();
    }
    EXPECT_EQ(Rows(keys.lstExclude), "+1A|+2AE-B|+3B|+4!%§");
    // Each pasted line becomes one key without its blanks; "2B 3C" gives 2B3C, and 1A, which is
    // already listed, is not added again.
    modSystem::Clipboard_WriteText("1A\n2B 3C\n");
    keys.btnClipboard->click();
    EXPECT_EQ(Rows(keys.lstExclude), "+1A|+2AE-B|+3B|+4!%§|+2B3C");
    // This paste shows one box naming "1A 2B" and adds nothing, not even 5C.
    modSystem::Clipboard_WriteText("1A 2B\n5C");
    keys.btnClipboard->click();
    EXPECT_EQ(Rows(keys.lstExclude), "+1A|+2AE-B|+3B|+4!%§|+2B3C");
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Dialog.Explanation, "Der Schlüssel ist ungültig: 1A 2B");
    // Row 2 is 3B, which is removed.
    keys.lstExclude->SelectIndex(2);
    keys.btnRemove->click();
    dlgSettings_ExcludeClasses_Shared()->btnOK()->click();
    // The settings file is Mac Roman text.
    const QString text = TextCodec::Decode(FileBytes(), "macintosh");
    // The kept keys are written as =1 in list order; 1A, stored as 0 before, is now 1 because
    // every row is ticked.
    EXPECT_TRUE(text.endsWith("[excludeclasses]\n1A=1\n2AE-B=1\n4!%§=1\n2B3C=1\n")) << text.toStdString();

    dlgSettings_ExcludeClasses* dialog = dlgSettings_ExcludeClasses_Shared();
    dialog->Keys().btnRemoveAll->click();
    dialog->btnOK()->click();
    // Once every key is removed, OK writes no excludeclasses section.
    EXPECT_EQ(SectionBytes("excludeclasses"), "<none>");
}

TEST_F(ImportDialogsTest, ClassCreationEnablesItsDependantsAndOkStoresThemAsTheyStand) {
    // klp=0 locks the maxima, and minclasses lives in the db section, not in import.
    Open(AllStaff() + "[import]\ncreateclasses=1\nnewclassinpreparation=1\nklp=0\n[db]\nminclasses=7\n");
    dlgSettings_ExcludeClasses* dialog = dlgSettings_ExcludeClasses_Shared();
    EXPECT_TRUE(dialog->chkNewClassesInPreparation()->isEnabled());
    EXPECT_TRUE(dialog->edtMinClasses()->isEnabled());
    EXPECT_TRUE(dialog->lblMinClasses()->isEnabled());
    EXPECT_FALSE(dialog->lstClassTeachersMaxKLP()->isEnabled());
    EXPECT_FALSE(dialog->labClassTeachersMaxWLP()->isEnabled());
    // Unticking class creation disables its dependants but keeps their ticks, which OK then
    // stores.
    dialog->chkCreateClasses()->setChecked(false);
    for (QWidget* control : std::initializer_list<QWidget*>{dialog->chkNewClassesUseFKey(),
                                                            dialog->chkNewClassesInPreparation(),
                                                            dialog->edtMinClasses(), dialog->lblMinClasses()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(dialog->chkNewClassesInPreparation()->isChecked());
    dialog->chkImportKLP()->setChecked(true);
    EXPECT_TRUE(dialog->lstClassTeachersMaxWLP()->isEnabled());
    // The edit to the disabled field is not stored: db keeps minclasses=7.
    dialog->edtMinClasses()->setText("0");
    dialog->edtExcludeGrades()->setText(" 1, 2 ");
    dialog->btnOK()->click();
    const QByteArray import = SectionBytes("import");
    EXPECT_TRUE(import.contains("createclasses=0\nnewclassinpreparation=1\nklp=1\n")) << import.toStdString();
    // The grades text is stored with its blanks as typed.
    EXPECT_TRUE(import.contains("classexcludegrades= 1, 2 \n")) << import.toStdString();
    EXPECT_EQ(SectionBytes("db"), "minclasses=7\n");
}

TEST_F(ImportDialogsTest, StudentDazVmGatesAndOnlyNiveau) {
    // dazvm=1 ticks both DaZ and VM although daz=0; without a selected solution, doctor, dentist
    // and school years are locked.
    Open("[import]\ndazvm=1\ndaz=0\nsubjects=0\nonlyniveau=1\ndentist=1\n");
    dlgSettings_ImportStudents* dialog = dlgSettings_ImportStudents_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Import von Lernenden");
    EXPECT_EQ(dialog->size(), QSize(520, 600));
    EXPECT_TRUE(dialog->Box("chkImportDaz")->isChecked());
    EXPECT_TRUE(dialog->Box("chkImportVM")->isChecked());
    // Contact gender is ticked although no key is stored, and OK does not write it (see below).
    EXPECT_TRUE(dialog->Box("chkContactGender")->isChecked());
    EXPECT_TRUE(dialog->chkOnlyNiveau()->isChecked());
    // The onlyniveau box is enabled only while subjects is ticked, and it keeps its tick while
    // disabled.
    EXPECT_FALSE(dialog->chkOnlyNiveau()->isEnabled());
    for (const char* name : {"chkImportDoctor", "chkImportDentist", "chkImportSchoolyears"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dialog->Box(name)->isEnabled());
        EXPECT_FALSE(dialog->Box(name)->isChecked());
        EXPECT_TRUE(dialog->Box(name)->Caption().endsWith(kNotPossible));
    }
    dialog->chkImportSubjects()->setChecked(true);
    EXPECT_TRUE(dialog->chkOnlyNiveau()->isEnabled());
    dialog->chkImportSubjects()->setChecked(false);
    EXPECT_FALSE(dialog->chkOnlyNiveau()->isEnabled());
    EXPECT_TRUE(dialog->chkOnlyNiveau()->isChecked());
    dialog->btnOK()->click();
    const QByteArray import = SectionBytes("import");
    // Locked boxes are written as 0 even where the file held 1, as dentist did.
    for (const char* line : {"dazvm=1\n", "daz=1\n", "vm=1\n", "onlyniveau=1\n", "dentist=0\n", "doctor=0\n",
                             "schoolyears=0\n", "subjects=0\n"})
        EXPECT_TRUE(import.contains(line)) << line << import.toStdString();
    EXPECT_FALSE(import.contains("contactgender")) << import.toStdString();

    // DaZ alone: dazvm goes to 0 and no longer ticks VM.
    dialog = dlgSettings_ImportStudents_Shared();
    // With DaZ alone ticked, OK writes dazvm=0, so the next opening leaves VM unticked.
    dialog->Box("chkImportVM")->setChecked(false);
    dialog->btnOK()->click();
    dialog = dlgSettings_ImportStudents_Shared();
    EXPECT_TRUE(dialog->Box("chkImportDaz")->isChecked());
    EXPECT_FALSE(dialog->Box("chkImportVM")->isChecked());
    EXPECT_TRUE(SectionBytes("import").contains("dazvm=0\n"));
    dialog->btnCancel()->click();

    // A solution delivering the doctor only.
    Open(Solution("doctor=1\r\n") + "[import]\ndoctor=1\ndentist=1\n");
    dialog = dlgSettings_ImportStudents_Shared();
    EXPECT_TRUE(dialog->Box("chkImportDoctor")->isEnabled());
    EXPECT_TRUE(dialog->Box("chkImportDoctor")->isChecked());
    EXPECT_EQ(dialog->Box("chkImportDoctor")->Caption(), "Schularzt importieren");
    const QByteArray before = FileBytes();
    dialog->btnCancel()->click();
    EXPECT_EQ(FileBytes(), before);
    // Cancel leaves the file as it was and ends the dialog with result 0.
    EXPECT_EQ(ModalResult(), 0);
}

TEST_F(ImportDialogsTest, FurtherImportSwitchesWithTheInvertedBackup) {
    Open();
    const QByteArray before = FileBytes();
    // The modification time is kept as well, to show that OK with no changes does not rewrite the
    // file.
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    dlgSettings_Import* dialog = dlgSettings_Import_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Weitere Importeinstellungen");
    EXPECT_EQ(dialog->size(), QSize(480, 170));
    EXPECT_FALSE(dialog->chkImportLockFields()->isChecked());
    EXPECT_FALSE(dialog->chkNoBackup()->isChecked());
    EXPECT_FALSE(dialog->chkCheckSchoolyear()->isChecked());
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);

    dialog = dlgSettings_Import_Shared();
    dialog->chkNoBackup()->setChecked(true);
    dialog->btnOK()->click();
    // The box is inverted: ticking "no backup" stores backup=0, and the untouched defaults are not
    // written.
    EXPECT_EQ(SectionBytes("import"), "backup=0\n");

    // "wahr" and "JA" read as on, while "2" and "nein" read as off; backup empty or "true" leaves
    // the box unticked, and backup=0 ticks it.
    const struct {
        const char* stored;
        bool lock, noBackup, year;
    } cases[] = {{"lockfields=wahr\nbackup=\ncheckschoolyear=JA\n", true, false, true},
                 {"lockfields=2\nbackup=true\ncheckschoolyear=nein\n", false, false, false},
                 {"lockfields=1\nbackup=0\n", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Open(QByteArray("[import]\n") + c.stored);
        dialog = dlgSettings_Import_Shared();
        EXPECT_EQ(dialog->chkImportLockFields()->isChecked(), c.lock);
        EXPECT_EQ(dialog->chkNoBackup()->isChecked(), c.noBackup);
        EXPECT_EQ(dialog->chkCheckSchoolyear()->isChecked(), c.year);
        dialog->btnOK()->click();
        // lockfields is written first in the section, as 1 or 0.
        EXPECT_TRUE(SectionBytes("import").startsWith(QByteArray(c.lock ? "lockfields=1" : "lockfields=0")))
            << SectionBytes("import").toStdString();
    }
}

TEST_F(ImportDialogsTest, CancelAfterChangesLeavesTheFileAndTheResult) {
    Open(AllStaff() + "[import]\nclassteachers=5\nbackup=1\ndaz=1\n[excludeclasses]\n1A=1\n");
    const QByteArray before = FileBytes();
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // The shared frame type gives each of the three dialogs the same Cancel button.
        dlgSettingsFrame* dialog = nullptr;
        if (kind == 0) {
            auto* classes = dlgSettings_ExcludeClasses_Shared();
            classes->chkCreateClasses()->setChecked(true);
            classes->Keys().btnRemoveAll->click();
            dialog = classes;
        } else if (kind == 1) {
            auto* students = dlgSettings_ImportStudents_Shared();
            students->Box("chkImportDaz")->setChecked(false);
            dialog = students;
        } else {
            auto* further = dlgSettings_Import_Shared();
            further->chkNoBackup()->setChecked(true);
            dialog = further;
        }
        // Cancel after changes in any of the three dialogs leaves the file unchanged and the
        // result at 0.
        dialog->btnCancel()->click();
        EXPECT_EQ(ModalResult(), 0);
        EXPECT_EQ(FileBytes(), before);
    }
}
