// The text input dialog, driven through its real modal show.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "system/desktop/DesktopServices.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/messages/dlgInput.h"
#include "ui/messages/modPVDialogs.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Reports Main as both the active window and the application window. Main stays null until SetUp
// points it at the fixture's widget.
class MainWindowApp final : public AppObjectBase {
public:
    QWidget* ActiveWindow() override { return Main; }
    QWidget* AppWindow() override { return Main; }
    QWidget* Main = nullptr;
};

// What the open dialog showed.
struct Seen {
    // Filled by the shown hook in Run before the test's action runs, so it holds the dialog's
    // state as first shown. Typing or clicking in the action does not change it.
    QString title, prompt, text, selected;
    // Stays -1 unless the hook ran, because the hook always overwrites it with the field's cursor
    // position.
    int cursor = -1;
    bool helpVisible = false;
    int minimumWidth = 0;
    QRect ok, cancel, help;
    QString okCaption, cancelCaption;
    bool okDefault = false;
};

class InputDialogTest : public ::testing::Test {
protected:
    // The main widget is placed at 100,100 with size 900x600 and shown before eoApp points at it,
    // so every dialog opens with a visible main window behind it.
    void SetUp() override {
        eoMain.setGeometry(100, 100, 900, 600);
        eoMain.show();
        eoApp.Main = &eoMain;
    }
    // The hook lambda captures this. Clearing it here keeps a later dialog from calling into a
    // fixture that no longer exists.
    void TearDown() override { dlgInput::SetShownHookForTests(nullptr); }

    // Runs Execute; the action acts on the open dialog after recording it.
    bool Run(QString& value, const QString& title, const QString& prompt, const QString& help,
             std::function<void(dlgInput*)> action) {
        // Held as a local, so it lives for the whole modal Execute call and ends when Run returns.
        const auto failsafe = ModalHelper::Failsafe();
        // Every field is read before action(dialog) runs, because the action may type, clear the
        // field or close the dialog.
        dlgInput::SetShownHookForTests([this, action](dlgInput* dialog) {
            eoSeen.title = dialog->windowTitle();
            eoSeen.prompt = dialog->labText()->text();
            eoSeen.text = dialog->edtValue()->text();
            eoSeen.selected = dialog->edtValue()->selectedText();
            eoSeen.cursor = dialog->edtValue()->cursorPosition();
            eoSeen.helpVisible = dialog->btnHelp()->isVisible();
            eoSeen.minimumWidth = dialog->minimumWidth();
            eoSeen.ok = dialog->btnOk()->geometry();
            eoSeen.cancel = dialog->btnCancel()->geometry();
            eoSeen.help = dialog->btnHelp()->geometry();
            eoSeen.okCaption = dialog->btnOk()->text();
            eoSeen.cancelCaption = dialog->btnCancel()->text();
            eoSeen.okDefault = dialog->btnOk()->isDefault();
            action(dialog);
        });
        // Execute writes the edited text back into value and returns the dialog's result. The
        // tests below show that OK and Return give true and change value, while Cancel and Escape
        // give false and leave value alone.
        return dlgInput::Execute(value, title, prompt, nullptr, help);
    }

    // Members are destroyed in reverse order. eoScope ends first, then eoApp, and eoMain last, so
    // neither eoScope nor eoApp outlives the widget or app it refers to.
    QWidget eoMain;
    MainWindowApp eoApp;
    AppAccess::ScopedApp eoScope{&eoApp};
    Seen eoSeen;
};

}  // namespace

TEST_F(InputDialogTest, PromptsAndTitles) {
    struct Case {
        QString title, prompt, shownTitle, shownPrompt;
    };
    // Worked cases. An empty title shows "Eingabe", and an empty prompt shows "Eingabe:". The
    // prompt "Eintrag" gains a colon. Prompts already ending in ":" or "." are shown as given.
    const Case cases[] = {
        {"", "", "Eingabe", "Eingabe:"},
        {"Gehe zu", "Eintrag", "Gehe zu", "Eintrag:"},
        {"Suchen", "Text suchen:", "Suchen", "Text suchen:"},
        {"x", "Bitte wählen.", "x", "Bitte wählen."},
    };
    for (const Case& c : cases) {
        // Labels any failure with the prompt of the current case, because the loop runs all four
        // cases in one test.
        SCOPED_TRACE(c.prompt.toStdString());
        QString value = "abc";
        // Each case closes the dialog with Cancel. Only the recorded title and prompt matter here,
        // not value.
        Run(value, c.title, c.prompt, "", [](dlgInput* dialog) { dialog->btnCancel()->click(); });
        EXPECT_EQ(eoSeen.title, c.shownTitle);
        EXPECT_EQ(eoSeen.prompt, c.shownPrompt);
    }
}

TEST_F(InputDialogTest, OkReturnsTheTypedTextAndSelectsTheProposal) {
    QString value = "Meier";
    const bool ok = Run(value, "Gehe zu", "Eintrag", "", [](dlgInput* dialog) {
        ModalHelper::KeyClick(dialog->edtValue(), Qt::Key_S, Qt::NoModifier, "S");
        dialog->btnOk()->click();
    });
    EXPECT_TRUE(ok);
    // The hook recorded the selection before the key press, so "Meier" is what was selected when
    // the dialog opened. The single typed "S" then replaced all of it, which gives value == "S".
    EXPECT_EQ(eoSeen.selected, "Meier");  // the whole proposal was selected: typing replaced it
    EXPECT_EQ(value, "S");
    // The button row as laid out by name.
    EXPECT_EQ(eoSeen.okCaption, "&OK");
    EXPECT_EQ(eoSeen.cancelCaption, "Abbre&chen");
    EXPECT_TRUE(eoSeen.okDefault);
    // Buttons are 100x20 at y 82. Cancel spans x 60 to 160, a 10-pixel gap follows, and OK spans
    // 170 to 270. That leaves 30 pixels to the 300-pixel minimum width.
    EXPECT_EQ(eoSeen.ok, QRect(170, 82, 100, 20));
    EXPECT_EQ(eoSeen.cancel, QRect(60, 82, 100, 20));
    EXPECT_FALSE(eoSeen.helpVisible);
    EXPECT_EQ(eoSeen.minimumWidth, 300);
}

TEST_F(InputDialogTest, OneCharacterIsNotSelected) {
    QString value = "A";
    // With a one-character proposal nothing is selected, and the cursor sits after the character
    // at position 1.
    Run(value, "", "", "", [](dlgInput* dialog) { dialog->btnCancel()->click(); });
    EXPECT_EQ(eoSeen.selected, "");
    EXPECT_EQ(eoSeen.cursor, 1);
}

TEST_F(InputDialogTest, CancelAndEscapeLeaveTheValueAlone) {
    QString value = "vorher";
    // OK takes the changed text even though it was set with setText rather than typed.
    EXPECT_TRUE(Run(value, "", "", "", [](dlgInput* dialog) {
        dialog->edtValue()->setText("geändert");
        dialog->btnOk()->click();
    }));
    EXPECT_EQ(value, "geändert");

    value = "vorher";
    // Cancel discards the edit and returns false; value keeps "vorher".
    EXPECT_FALSE(Run(value, "", "", "", [](dlgInput* dialog) {
        dialog->edtValue()->setText("anders");
        dialog->btnCancel()->click();
    }));
    EXPECT_EQ(value, "vorher");

    // value still holds "vorher" from the previous step. Escape in the field behaves like Cancel.
    EXPECT_FALSE(Run(value, "", "", "", [](dlgInput* dialog) {
        dialog->edtValue()->setText("anders");
        ModalHelper::KeyClick(dialog->edtValue(), Qt::Key_Escape);
    }));
    EXPECT_EQ(value, "vorher");
}

TEST_F(InputDialogTest, ReturnInTheFieldConfirmsAndEmptyTextCounts) {
    QString value = "x";
    // Return pressed in the field confirms the dialog. An empty field still counts as an answer,
    // so value becomes "" and the result is true.
    EXPECT_TRUE(Run(value, "", "", "", [](dlgInput* dialog) {
        dialog->edtValue()->clear();
        ModalHelper::KeyClick(dialog->edtValue(), Qt::Key_Return);
    }));
    EXPECT_EQ(value, "");
}

TEST_F(InputDialogTest, HelpButtonOpensTheWikiAndKeepsTheDialogOpen) {
    QList<QUrl> opened;
    // Records each opened URL and reports success, so no browser starts during the test.
    DesktopServices::SetOpenerForTests([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QString value = "abc";
    bool stillOpen = false;
    // A non-empty help id makes the help button visible. Clicking it must leave the dialog open,
    // so it is closed afterwards with Cancel.
    Run(value, "", "", "pedavo_suche", [&stillOpen](dlgInput* dialog) {
        dialog->btnHelp()->click();
        stillOpen = dialog->isVisible();
        dialog->btnCancel()->click();
    });
    // Reset before the assertions, because the ASSERT_EQ below returns early on failure and would
    // otherwise leave the opener installed.
    DesktopServices::SetOpenerForTests(nullptr);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(eoSeen.helpVisible);
    // With help shown, the minimum width grows from 300 to 400. Help sits at x 15, and OK's right
    // edge at 370 keeps the same 30-pixel right margin as in the 300-wide case.
    EXPECT_EQ(eoSeen.minimumWidth, 400);
    EXPECT_EQ(eoSeen.help, QRect(15, 82, 100, 20));
    EXPECT_EQ(eoSeen.ok.right() + 1, 370);
    ASSERT_EQ(opened.size(), 1);
    // The help id is appended as the page id, so "pedavo_suche" ends the URL as
    // "doku.php?id=pedavo_suche".
    EXPECT_TRUE(opened[0].toString().endsWith("doku.php?id=pedavo_suche")) << opened[0].toString().toStdString();
}

TEST_F(InputDialogTest, WideningStretchesFieldAndMovesButtons) {
    QString value = "abc";
    QRect field, ok, help;
    Run(value, "", "", "pedavo_x", [&](dlgInput* dialog) {
        // Asks for 2000x300. The assertion below expects the dialog to end at 900x115, so both
        // width and height are limited.
        dialog->resize(2000, 300);
        // Gives the resize and the layout time to take effect before geometries are read.
        ModalHelper::Wait(20);
        EXPECT_EQ(dialog->size(), QSize(900, 115));
        field = dialog->edtValue()->geometry();
        ok = dialog->btnOk()->geometry();
        help = dialog->btnHelp()->geometry();
        dialog->btnCancel()->click();
    });
    // At width 900 the field spans x 15 to 885 with 15 pixels on each side. OK's right edge at 870
    // keeps the 30-pixel margin. Help stays at the left margin of 15.
    EXPECT_EQ(field, QRect(15, 35, 870, 22));
    EXPECT_EQ(ok.right() + 1, 870);
    EXPECT_EQ(help.left(), 15);
}
