// The solution dialog: the description files of sv/ and system=sv.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_SV.h"
#include "ui/controls/btnPushButton.h"
#include "ui/lists/lstPopup.h"

#include <QDir>

namespace {

// The sv folder holds two description files whose extensions differ in case, a text file and a
// sub-folder. Only the two .ini files may be offered.
class SVTest : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        TestSupport::WriteFile(esSV + "/A.ini", "[company]\r\nsupport=Hilfe A\r\n");
        TestSupport::WriteFile(esSV + "/B.INI", "[company]\r\nsupport=Hilfe B\r\n");
        TestSupport::WriteFile(esSV + "/notes.txt", "x");
        QDir().mkpath(esSV + "/old");
    }

    // Collects each row's caption in list order.
    static QStringList Captions(const lstPopup& list) {
        QStringList captions;
        for (qint64 row = 0; row < list.Data_Count(); ++row)
            captions << list.Data_Caption(row);
        return captions;
    }
};

}  // namespace

TEST_F(SVTest, OffersTheIniFilesAndSelectsTheStoredSolution) {
    Open("sv=B\n");
    dlgSettings_SV* dialog = dlgSettings_SV_Shared();
    // The list shows file names without their extension, matching .ini and .INI alike.
    EXPECT_EQ(Captions(*dialog->lstSV()), (QStringList{"A", "B"}));
    // Data_Key(-1) reads the key of the selected row, here the stored sv value.
    EXPECT_EQ(dialog->lstSV()->Data_Key(-1).StringValue(), "B");
    EXPECT_EQ(dialog->lstSV()->geometry(), QRect(192, 20, 238, 20));
    EXPECT_TRUE(dialog->lstSV()->font().bold());
    dialog->btnCancel()->click();
}

TEST_F(SVTest, AStoredNameWithoutAFileIsOfferedAfterASeparatorAndKept) {
    Open("sv=Old\n");
    const QByteArray before = FileBytes();
    dlgSettings_SV* dialog = dlgSettings_SV_Shared();
    // A stored name with no file is listed after a "-" separator row, and OK leaves the file
    // unchanged.
    EXPECT_EQ(Captions(*dialog->lstSV()), (QStringList{"A", "B", "-", "Old"}));
    EXPECT_EQ(dialog->lstSV()->Data_Key(-1).StringValue(), "Old");
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SVTest, NothingStoredShowsUnbekanntAndOkKeepsTheKeyAbsent) {
    Open();
    dlgSettings_SV* dialog = dlgSettings_SV_Shared();
    // With no sv stored, the extra row reads "Unbekannt", and OK does not add an sv key.
    EXPECT_EQ(Captions(*dialog->lstSV()), (QStringList{"A", "B", "-", "Unbekannt"}));
    dialog->btnOK()->click();
    EXPECT_FALSE(FileBytes().contains("sv="));
}

TEST_F(SVTest, OkReopensTheControllerSoTheNewDescriptionIsInForce) {
    Open("sv=A\n");
    dlgSettings_SV* dialog = dlgSettings_SV_Shared();
    dialog->lstSV()->Sel_Key(Variant(QStringLiteral("B")), -1);
    dialog->btnOK()->click();
    EXPECT_TRUE(FileBytes().contains("sv=B\n"));
    // The controller now reads B.ini, so its support value is "Hilfe B".
    EXPECT_EQ(eoApp->Controller()->Settings_SV()->AsString("company=support"), "Hilfe B");
}
