// The message box: caption rules, answers, titles and the presenter window.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "MessageTest.h"
#include "ui/messages/MessageDialog.h"
#include "ui/messages/modMsgBoxes.h"

#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using MessageDialogTesting::QueueAnswer;
using Place = MessageButtonPlace;

namespace {

// Installs a plain AppObjectBase for each test, which gives the default "Pedavo Service" title
// when a title is empty. The base fixture provides LastShown.
class MessageBoxTest : public MessageTest {
protected:
    AppObjectBase eoApp;
    AppAccess::ScopedApp eoScope{&eoApp};
};

// One caption scenario: the two captions and cancel flag passed to MessageBox, the expected
// caption and default mark for each of the three places, and the answer returned when each place
// is pressed.
struct CaptionCase {
    const char* name;
    QString first, second;
    bool withCancel;
    // expected buttons: caption, or "-" when hidden
    QString action, alternate, cancel;
    bool actionDefault, alternateDefault, cancelDefault;
    // answers for pressing action, alternate, cancel
    qint64 answerAction, answerAlternate, answerCancel;
};

}  // namespace

TEST_F(MessageBoxTest, CaptionRulesAndAnswers) {
    // Worked rules. "Ok" or "OK" becomes "&OK". A lone "Ja" with cancel gets "&Ja" plus a "&Nein"
    // cancel. "Ja"/"Nein" with cancel gives "&Ja", "Nein" and "Abbre&chen". An empty first caption
    // moves the second into the action place, answering 2. A leading ":" marks the alternate as
    // default and is dropped. Retry/ignore with cancel makes cancel the default. "A|B" shows its
    // first variant.
    const CaptionCase cases[] = {
        {"Ok becomes &OK", "Ok", "", false, "&OK", "-", "-", true, false, false, 1, 0, 0},
        {"OK becomes &OK", "OK", "", false, "&OK", "-", "-", true, false, false, 1, 0, 0},
        {"Ja with cancel", "Ja", "", true, "&Ja", "-", "&Nein", true, false, false, 1, 0, 0},
        {"Ja Nein without cancel", "Ja", "Nein", false, "Ja", "Nein", "-", true, false, false, 1, 2, 0},
        {"Ja Nein with cancel", "Ja", "Nein", true, "&Ja", "Nein", "Abbre&chen", true, false, false, 1, 2, 0},
        {"second moves into first place", "", "Nein", false, "Nein", "-", "-", true, false, false, 2, 0, 0},
        {"colon marks the alternate default", "Speichern", ":Verwerfen", false, "Speichern", "Verwerfen", "-", true,
         true, false, 1, 2, 0},
        {"retry ignore: cancel is default", "Wiederholen", "Ignorieren", true, "Wiederholen", "Ignorieren",
         "Abbre&chen", true, false, true, 1, 2, 0},
        {"two variants", "A|B", "C|D", false, "A", "C", "-", true, false, false, 1, 2, 0},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Place presses[] = {Place::Action, Place::Alternate, Place::Cancel};
        const qint64 answers[] = {c.answerAction, c.answerAlternate, c.answerCancel};
        // Each case runs once per place. Pressing a hidden place answers 0, as in the "Ok" rows
        // for Alternate and Cancel.
        for (int i = 0; i < 3; ++i) {
            // Clears what was recorded before, so LastShown reflects only this call.
            MessageDialogTesting::Reset();
            QueueAnswer(presses[i]);
            EXPECT_EQ(modMsgBoxes::MessageBox("T", 64, "Text", "", c.first, c.second, c.withCancel, nullptr), answers[i])
                << "press " << i;
            const MessageDialog shown = LastShown();
            // For a hidden button only Visible is checked. Its caption goes into the failure
            // message to show what would have been displayed.
            auto expectButton = [](const MessageDialogButton& b, const QString& caption, bool isDefault) {
                if (caption == QLatin1String("-")) {
                    EXPECT_FALSE(b.Visible) << b.Caption.toStdString();
                    return;
                }
                EXPECT_TRUE(b.Visible) << caption.toStdString();
                EXPECT_EQ(b.Caption, caption);
                EXPECT_EQ(b.Default, isDefault) << caption.toStdString();
            };
            expectButton(shown.ActionButton, c.action, c.actionDefault);
            expectButton(shown.AlternateActionButton, c.alternate, c.alternateDefault);
            expectButton(shown.CancelButton, c.cancel, c.cancelDefault);
            // The cancel mark follows withCancel even when that place shows "&Nein". The action
            // place never carries it in these cases.
            EXPECT_EQ(shown.CancelButton.Cancel, c.withCancel);
            EXPECT_FALSE(shown.ActionButton.Cancel);
        }
    }
}

TEST_F(MessageBoxTest, TitlesTextsAndIcons) {
    QueueAnswer(Place::Action);
    // An empty title with an application present becomes "Pedavo Service", and kind 16 gives the
    // Stop icon.
    modMsgBoxes::MessageBox("", 16, "Nachricht|Message", "Erklärung|Explanation", "OK", "", false, nullptr);
    MessageDialog shown = LastShown();
    EXPECT_EQ(shown.Title, "Pedavo Service");
    // Text and explanation are shown whole (they carry outside texts); only
    // the title and the captions take the first variant.
    EXPECT_EQ(shown.Message, "Nachricht|Message");
    EXPECT_EQ(shown.Explanation, "Erklärung|Explanation");
    EXPECT_EQ(shown.Icon, MessageIcon::Stop);

    QueueAnswer(Place::Action);
    // A "|" in the title keeps only the part before it, so "A|B" shows "A". Kind 0 shows no icon.
    modMsgBoxes::MessageBox("A|B", 0, "x", "", "OK", "", false, nullptr);
    shown = LastShown();
    EXPECT_EQ(shown.Title, "A");
    EXPECT_EQ(shown.Icon, MessageIcon::None);

    // Only the listed kinds pick an icon. 65 matches none of them and gives MessageIcon::None.
    const std::pair<qint64, MessageIcon> kinds[] = {
        {16, MessageIcon::Stop}, {32, MessageIcon::Question}, {48, MessageIcon::Caution},
        {64, MessageIcon::Note}, {65, MessageIcon::None},
    };
    for (const auto& [kind, icon] : kinds) {
        QueueAnswer(Place::Action);
        modMsgBoxes::MessageBox("t", kind, "x", "", "OK", "", false, nullptr);
        EXPECT_EQ(LastShown().Icon, icon) << kind;
    }
}

TEST_F(MessageBoxTest, EmptyTitleWithoutApplicationStaysEmpty) {
    // Replaces the fixture's application with none for the rest of this test. Without an
    // application, no default title is filled in.
    AppAccess::ScopedApp none(nullptr);
    QueueAnswer(Place::Action);
    modMsgBoxes::MessageBox("", 64, "x", "", "OK", "", false, nullptr);
    EXPECT_EQ(LastShown().Title, "");
}

// A box with two empty captions still has one button that closes it; the
// answer stays 0 whatever is pressed.
TEST_F(MessageBoxTest, TwoEmptyCaptionsShowOneClosingButton) {
    // Both cancel settings give the same result: one visible action button with a non-empty
    // caption, carrying the cancel mark, and the answer 0.
    for (bool withCancel : {false, true}) {
        SCOPED_TRACE(withCancel);
        MessageDialogTesting::Reset();
        QueueAnswer(Place::Action);
        EXPECT_EQ(modMsgBoxes::MessageBox("t", 64, "x", "", "", "", withCancel, nullptr), 0);
        const MessageDialog shown = LastShown();
        EXPECT_TRUE(shown.ActionButton.Visible);
        EXPECT_FALSE(shown.ActionButton.Caption.isEmpty());
        EXPECT_TRUE(shown.ActionButton.Cancel);
        EXPECT_FALSE(shown.AlternateActionButton.Visible);
        EXPECT_FALSE(shown.CancelButton.Visible);
    }
}

TEST_F(MessageBoxTest, ClosedWithoutButtonAnswersZero) {
    // Place::None means the box was closed without pressing a button, which answers 0.
    QueueAnswer(Place::None);
    EXPECT_EQ(modMsgBoxes::MessageBox("t", 32, "x", "", "Ja", "Nein", false, nullptr), 0);
    // A hidden button cannot be pressed.
    QueueAnswer(Place::Cancel);
    EXPECT_EQ(modMsgBoxes::MessageBox("t", 32, "x", "", "Ja", "Nein", false, nullptr), 0);
}

TEST_F(MessageBoxTest, WindowGivenOnlyWhenVisible) {
    QWidget window;
    QueueAnswer(Place::Action);
    // The window has not been shown yet, so the box is recorded without a parent window.
    modMsgBoxes::MessageBox("t", 64, "x", "", "OK", "", false, &window);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, nullptr);
    window.show();
    QueueAnswer(Place::Action);
    modMsgBoxes::MessageBox("t", 64, "x", "", "OK", "", false, &window);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, &window);
}

// MsgBox_YesNo is true only for the action place "&Ja". Cancel ("&Nein") and closing both give
// false.
TEST_F(MessageBoxTest, TypedQuestions) {
    QueueAnswer(Place::Action);
    EXPECT_TRUE(modMsgBoxes::MsgBox_YesNo("t", "Frage?"));
    MessageDialog shown = LastShown();
    EXPECT_EQ(shown.Icon, MessageIcon::Question);
    EXPECT_EQ(shown.ActionButton.Caption, "&Ja");
    EXPECT_EQ(shown.CancelButton.Caption, "&Nein");
    QueueAnswer(Place::Cancel);
    EXPECT_FALSE(modMsgBoxes::MsgBox_YesNo("t", "Frage?"));
    QueueAnswer(Place::None);
    EXPECT_FALSE(modMsgBoxes::MsgBox_YesNo("t", "Frage?"));

    QueueAnswer(Place::Action);
    // The OK/Cancel info box uses the Note icon and the captions "&OK" and "Abbre&chen". Only the
    // action place returns true.
    EXPECT_TRUE(modMsgBoxes::MsgBox_OKCancel_Info("t", "Weiter?"));
    shown = LastShown();
    EXPECT_EQ(shown.Icon, MessageIcon::Note);
    EXPECT_EQ(shown.ActionButton.Caption, "&OK");
    EXPECT_EQ(shown.CancelButton.Caption, "Abbre&chen");
    QueueAnswer(Place::Cancel);
    EXPECT_FALSE(modMsgBoxes::MsgBox_OKCancel_Info("t", "Weiter?"));
}

// ---- The presenter window -----------------------------------------------------------

namespace {

// Finds a push button by object name. Qt's findChild returns nullptr if no child has that name,
// and the callers use the result without checking.
QPushButton* ButtonNamed(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

TEST_F(MessageBoxTest, PresenterMarksOnlyTheRequestedDefault) {
    // The aggregate order in these button initialisers is caption, visible, default, cancel, as
    // the later assignment to Default and the Screenshot setup show.
    MessageDialog dialog;
    dialog.ActionButton = {"&Ja", true, false, false};
    dialog.AlternateActionButton = {"Nein", true, false, false};
    dialog.CancelButton = {"Abbre&chen", true, false, true};
    std::unique_ptr<QDialog> window(dialog.CreateWindow(nullptr));
    // Without any Default request, no push button may be default or auto-default, the
    // cancel-marked one included.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }

    dialog.AlternateActionButton.Default = true;
    window.reset(dialog.CreateWindow(nullptr));
    EXPECT_TRUE(ButtonNamed(window.get(), "alternateButton")->isDefault());
    EXPECT_FALSE(ButtonNamed(window.get(), "actionButton")->isDefault());
    // The window itself is never shown, so isVisibleTo(window) checks the button's own visibility
    // within it.
    EXPECT_TRUE(ButtonNamed(window.get(), "cancelButton")->isVisibleTo(window.get()));
}

TEST_F(MessageBoxTest, RealBoxAnswersReturnAndEscape) {
    // Held for the whole test while real modal boxes run.
    const auto failsafe = ModalHelper::Failsafe();
    // Return pushes the default "&Ja".
    ModalHelper::WhenModal([](QWidget* box) { ModalHelper::KeyClick(box, Qt::Key_Return); });
    EXPECT_TRUE(modMsgBoxes::MsgBox_YesNo("t", "Frage?"));
    // Escape pushes "&Nein", the button with the cancel mark.
    ModalHelper::WhenModal([](QWidget* box) { ModalHelper::KeyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(modMsgBoxes::MsgBox_YesNo("t", "Frage?"));
    // A click on the alternate button.
    ModalHelper::WhenModal([](QWidget* box) { ButtonNamed(box, "alternateButton")->click(); });
    // With two captions and no cancel, the alternate button answers 2.
    EXPECT_EQ(modMsgBoxes::MessageBox("t", 32, "x", "", "Ja", "Nein", false, nullptr), 2);
}

TEST_F(MessageBoxTest, RealBoxWithoutCancelMarkIgnoresEscape) {
    const auto failsafe = ModalHelper::Failsafe();
    bool stillOpen = false;
    // Without the cancel flag no button carries the cancel mark, so Escape must leave the box
    // open. The alternate click then closes it, giving answer 2.
    ModalHelper::WhenModal([&stillOpen](QWidget* box) {
        ModalHelper::KeyClick(box, Qt::Key_Escape);
        stillOpen = box->isVisible();
        ButtonNamed(box, "alternateButton")->click();
    });
    EXPECT_EQ(modMsgBoxes::MessageBox("t", 32, "x", "", "Ja", "Nein", false, nullptr), 2);
    EXPECT_TRUE(stillOpen);
}

TEST_F(MessageBoxTest, RealBoxWithEmptyCaptionsClosesByItsButton) {
    const auto failsafe = ModalHelper::Failsafe();
    QString caption;
    // Reads the text the real box puts on its action button when both captions are empty; clicking
    // it closes the box with answer 0.
    ModalHelper::WhenModal([&caption](QWidget* box) {
        QPushButton* action = ButtonNamed(box, "actionButton");
        caption = action->text();
        EXPECT_TRUE(action->isVisible());
        action->click();
    });
    EXPECT_EQ(modMsgBoxes::MessageBox("t", 64, "x", "", "", "", false, nullptr), 0);
    EXPECT_FALSE(caption.isEmpty());
}

// Screenshot of a message box (PV_SCREENSHOT_DIR set, e.g. under xvfb-run).
TEST_F(MessageBoxTest, Screenshot) {
    // Runs only when PV_SCREENSHOT_DIR names a folder; otherwise the test is skipped.
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    MessageDialog dialog;
    dialog.Icon = MessageIcon::Question;
    dialog.Title = "Pedavo Service";
    dialog.Message = "Sollen die Einstellungen gespeichert werden?";
    dialog.Explanation = "Die Änderungen gehen sonst verloren. Mit 'Abbrechen' bleibt das Fenster offen.";
    dialog.ActionButton = {"&Ja", true, true, false};
    dialog.AlternateActionButton = {"Nein", true, false, false};
    dialog.CancelButton = {"Abbre&chen", true, false, true};
    std::unique_ptr<QDialog> window(dialog.CreateWindow(nullptr));
    window->show();
    // Gives the shown window 200 ms to lay out and paint before grab copies it.
    ModalHelper::Wait(200);
    // Creates the folder and any missing parents, so the save does not fail on a fresh path.
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + "/message_box.png"));
}
