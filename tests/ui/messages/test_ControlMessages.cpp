// The controls' message handlers, before and after the message library installs its boxes.
#include "MessageTest.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "ui/controls/ControlMessages.h"
#include "system/desktop/DesktopServices.h"
#include "system/desktop/modSystem_Desktop.h"
#include "ui/messages/modMsgBoxes.h"

#include <gtest/gtest.h>

using MessageDialogTesting::QueueAnswer;

namespace {

// Base for the control message tests; TearDown installs an empty handler set before the seam is
// reset, so no test leaves the library's boxes installed for the next.
class ControlMessagesTest : public MessageTest {
protected:
    void TearDown() override {
        modControlMessages::Install({});
        MessageTest::TearDown();
    }

    // Declared before the scope that points at it, so the app is built before the scope and
    // outlives it.
    AppObjectBase eoApp;
    AppAccess::ScopedApp eoScope{&eoApp};
};

}  // namespace

TEST_F(ControlMessagesTest, WithoutHandlersNothingShowsAndEveryAnswerIsACloseWithoutButton) {
    modControlMessages::Install({});
    QString value = QStringLiteral("kept");
    // With no handlers both box calls answer 0, the input call fails and leaves the value
    // untouched, and the hint shows nothing.
    EXPECT_EQ(modControlMessages::MessageBox("T", 32, "Frage", "", "Ja", "Nein", false), 0);
    EXPECT_EQ(modControlMessages::TaskDialog_TwoOptions("T", 32, "Frage", "", "A", "B", true), 0);
    EXPECT_FALSE(modControlMessages::Input_Execute(value, "T", "Wert"));
    EXPECT_EQ(value, "kept");
    modControlMessages::MsgBox_Hint("T", "Hinweis");
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());
}

TEST_F(ControlMessagesTest, InstalledHandlersShowTheLibrarysBoxes) {
    modMsgBoxes::InstallControlMessageHandlers();
    QueueAnswer(MessageButtonPlace::Alternate);
    // Once the library's handlers are installed, the queued Alternate answer comes back from
    // MessageBox as 2.
    EXPECT_EQ(modControlMessages::MessageBox("Ordner", 32, "Erstellen?", "", "Ja", "Nein", false), 2);
    EXPECT_EQ(LastShown().Message, "Erstellen?");

    QueueAnswer(MessageButtonPlace::Action);
    // The hint also shows a box, and it takes the queued Action answer.
    modControlMessages::MsgBox_Hint("Suchen", "Keine Übereinstimmung gefunden.");
    EXPECT_EQ(LastShown().Message, "Keine Übereinstimmung gefunden.");
}

TEST_F(ControlMessagesTest, ScopedHandlersRestoreThePreviousSet) {
    modControlMessages::Handlers recorder;
    QStringList texts;
    recorder.MsgBox_Hint = [&](const QString&, const QString& text, const QString&, QWidget*) { texts << text; };
    {
        // The recorder is only installed for this block; leaving it restores the empty set, so the
        // second hint never reaches the recorder.
        modControlMessages::ScopedHandlers scope(recorder);
        modControlMessages::MsgBox_Hint("T", "eins");
    }
    modControlMessages::MsgBox_Hint("T", "zwei");
    EXPECT_EQ(texts, QStringList{"eins"});
}

TEST_F(ControlMessagesTest, AnAddressTheSystemCannotOpenGivesOneWarningBox) {
    modMsgBoxes::InstallControlMessageHandlers();
    // The opener stub reports failure for every address, so opening the home page has to end in
    // the warning box.
    DesktopServices::SetOpenerForTests([](const QUrl&) { return false; });
    QueueAnswer(MessageButtonPlace::Action);
    modSystem::Call_Homepage("www.pedavo.de");
    // The opener and the failure reporter are cleared before the first assertion, which returns
    // early on failure.
    DesktopServices::SetOpenerForTests({});
    DesktopServices::SetFailureReporter({});
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog box = LastShown();
    EXPECT_EQ(box.Icon, MessageIcon::Caution);
    EXPECT_EQ(box.Message, "Die Adresse konnte nicht geöffnet werden.");
    EXPECT_EQ(box.Explanation, "http://www.pedavo.de");
}
