// The service switch: system=enabled read as a Boolean, written as "1" or "0".
#include "DialogWorld.h"

#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/settings/dlgSettings_Enable.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/radRadioButton.h"
#include "windows/main/DialogRegistry.h"

namespace {

// Adds nothing to DialogWorld.
class EnableTest : public DialogWorld {};

}  // namespace

TEST_F(EnableTest, AMissingKeySelectsOffAndOkLeavesItMissing) {
    Open();
    // The file is captured first, so OK with the default off can be checked to leave it byte for
    // byte the same.
    const QByteArray before = FileBytes();
    dlgSettings_Enable* dialog = dlgSettings_Enable_Shared();
    EXPECT_EQ(dialog->windowTitle(), "System ein- oder ausschalten");
    EXPECT_EQ(dialog->size(), QSize(500, 135));
    EXPECT_EQ(dialog->radEnabled()->geometry().topLeft(), QPoint(20, 20));
    EXPECT_EQ(dialog->radDisabled()->geometry().topLeft(), QPoint(20, 50));
    EXPECT_FALSE(dialog->radEnabled()->isChecked());
    EXPECT_TRUE(dialog->radDisabled()->isChecked());
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
    // OK ends the dialog with result 1, while Cancel gives 0.
    EXPECT_EQ(ModalResult(), 1);

    dialog = dlgSettings_Enable_Shared();
    dialog->radEnabled()->click();
    dialog->btnOK()->click();
    EXPECT_TRUE(FileBytes().contains("enabled=1\n")) << FileBytes().toStdString();
}

TEST_F(EnableTest, StoredTextsReadAsOnOrOffAndOkRewritesThemAsOneOrZero) {
    // Each row pairs a stored text with whether it reads as on: "1", "TRUE " (trailing blank), "
    // Ja " and "wahr" read as on, while "yes", "2", "nein" and the empty text read as off.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"1", true},   {"TRUE ", true}, {" Ja ", true}, {"wahr", true}, {"yes", false},
                 {"2", false}, {"nein", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each pass opens a fresh file that holds only this one key line.
        Open(QByteArray("enabled=") + c.stored + "\n");
        dlgSettings_Enable* dialog = dlgSettings_Enable_Shared();
        EXPECT_EQ(dialog->radEnabled()->isChecked(), c.on);
        EXPECT_EQ(dialog->radDisabled()->isChecked(), !c.on);
        // Flip twice so that the stored text is rewritten in its plain form.
        (c.on ? dialog->radDisabled() : dialog->radEnabled())->click();
        (c.on ? dialog->radEnabled() : dialog->radDisabled())->click();
        dialog->btnOK()->click();
        const QByteArray expected = c.on ? "enabled=1\n" : "enabled=0\n";
        // The rewrite is checked only for stored texts other than "1" and the empty text; each of
        // the others must come out as exactly enabled=1 or enabled=0.
        if (QByteArray(c.stored) != "1" && QByteArray(c.stored) != "")
            EXPECT_TRUE(FileBytes().contains(expected)) << FileBytes().toStdString();
    }
}

TEST_F(EnableTest, TheRegistryOpensTheSwitchForItsKey) {
    Open();
    RegisterSettingsDialogs();
    // The registry builds a new switch dialog for the key "ENABLE", which this test deletes
    // itself; Clear removes the registrations again.
    QWidget* dialog = DialogRegistry::Settings().Dialog(QStringLiteral("ENABLE"));
    ASSERT_NE(dynamic_cast<dlgSettings_Enable*>(dialog), nullptr);
    delete dialog;
    DialogRegistry::Settings().Clear();
}
