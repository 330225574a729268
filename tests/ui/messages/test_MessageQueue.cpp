// Typed messages and the queue that carries worker-thread messages to the
// application's thread.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "core/values/Exceptions.h"
#include "system/modSystem.h"
#include "ui/look/LookMessages.h"
#include "ui/messages/MessageDialog.h"
#include "ui/messages/modMsgBoxes.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using MessageDialogTesting::QueueAnswer;
using Place = MessageButtonPlace;

namespace {

// Application whose version stage is chosen per instance and which keeps every logged text in
// Lines. The second Log parameter is ignored.
class RecordingApp final : public AppObjectBase {
public:
    explicit RecordingApp(qint64 stage) : AppObjectBase(Version(stage)) {}
    void Log(const QString& text, bool) override { Lines.append(text); }
    QStringList Lines;

private:
    // Starts from this build's version data and replaces only the stage code.
    static VersionData Version(qint64 stage) {
        VersionData data = VersionData::ThisBuild();
        data.StageCode = stage;
        return data;
    }
};

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MessageDialogTesting::Reset(); }
    // Waits at most 100 rounds of 10 ms, about one second, for queued messages to be shown. Reset
    // then clears anything recorded or left over.
    void TearDown() override {
        // Nothing may stay queued for the next test.
        for (int i = 0; i < 100 && modMsgBoxes::MsgBoxTimer_Pending() > 0; ++i)
            ModalHelper::Wait(10);
        MessageDialogTesting::Reset();
    }

    // Polls for up to 5 s. It returns quietly on timeout and leaves the following assertions to
    // report the shortfall.
    static void WaitForShown(std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (MessageDialogTesting::Shown().size() < count && clock.elapsed() < 5000)
            ModalHelper::Wait(10);
    }

    // A final-stage build by default, which matters to DebugOnlyInADevelopmentBuild.
    RecordingApp eoApp{VersionData::kStageFinal};
    AppAccess::ScopedApp eoScope{&eoApp};
};

}  // namespace

TEST_F(MessageQueueTest, OnTheApplicationThreadTheBoxShowsAtOnce) {
    QueueAnswer(Place::Action);
    // Called on the application's thread, the box is shown before the call returns, so Shown holds
    // it at once and nothing stays queued.
    modMsgBoxes::MsgBox_OK_Warning("Achtung", "Schreibgeschützt", "");
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog shown = MessageDialogTesting::Shown()[0].Dialog;
    EXPECT_EQ(shown.Icon, MessageIcon::Caution);
    EXPECT_EQ(shown.ActionButton.Caption, "&OK");
    EXPECT_TRUE(shown.ActionButton.Default);
    EXPECT_FALSE(shown.AlternateActionButton.Visible);
    EXPECT_FALSE(shown.CancelButton.Visible);
    EXPECT_EQ(modMsgBoxes::MsgBoxTimer_Pending(), 0);
}

// Three errors from a worker: three boxes on the application's thread, in
// order, one after another. The first box stays open while the other two
// arrive (its modal loop runs the timer): they wait, they never nest.
TEST_F(MessageQueueTest, WorkerMessagesShowInOrderOneAtATime) {
    // depth counts presenters running at the same moment. maxDepth above 1 would mean a queued box
    // opened inside another.
    int depth = 0;
    int maxDepth = 0;
    QStringList order;
    MessageDialogTesting::SetPresenter([&](const MessageDialog& dialog, QWidget*) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        order.append(dialog.Message);
        EXPECT_EQ(dialog.Icon, MessageIcon::Stop);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        // A modal box runs an event loop of its own.
        ModalHelper::Wait(order.size() == 1 ? 400 : 30);
        --depth;
        return Place::Action;
    });

    std::atomic<int> slowCalls{0};
    // Each MsgBox_OK_Error call from this thread is timed. A call of at least 95 ms counts as
    // slow, leaving a little slack below the 100 ms pause.
    std::thread worker([&slowCalls] {
        for (const char* text : {"eins", "zwei", "drei"}) {
            QElapsedTimer clock;
            clock.start();
            modMsgBoxes::MsgBox_OK_Error("Fehler", QString::fromLatin1(text), "");
            if (clock.elapsed() >= 95)
                ++slowCalls;
        }
    });
    // All three boxes must be shown before the worker is joined. The 50 ms wait then lets
    // remaining events finish before the checks.
    WaitForShown(3);
    worker.join();
    ModalHelper::Wait(50);

    EXPECT_EQ(order, QStringList({"eins", "zwei", "drei"}));
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(slowCalls.load(), 3);  // each call paused 100 ms and went on
    for (const auto& shown : MessageDialogTesting::Shown())
        EXPECT_TRUE(shown.OnMainThread);
}

// A single-button box raised on the application's thread while a queued box
// is open waits behind it.
TEST_F(MessageQueueTest, ApplicationThreadBoxWaitsBehindAnOpenQueuedBox) {
    int depth = 0;
    int maxDepth = 0;
    QStringList order;
    // For the box "erste" this presenter raises an info box on the application's thread. The
    // expected order and a depth of 1 show that the inner box runs only after "erste" has
    // returned.
    MessageDialogTesting::SetPresenter([&](const MessageDialog& dialog, QWidget*) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        order.append(dialog.Message);
        if (dialog.Message == QLatin1String("erste"))
            modMsgBoxes::MsgBox_OK_Info("t", "innen", "");
        --depth;
        return Place::Action;
    });
    // Puts the message straight on the queue under the info event name, as a worker would, so it
    // is shown by the queue and not by a direct call.
    modMsgBoxes::MsgBoxTimer_PushEvent(modMsgBoxes::kEventInfo, modMsgBoxes::QueuedMessage{"t", "erste", "", nullptr});
    WaitForShown(2);
    EXPECT_EQ(order, QStringList({"erste", "innen"}));
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(MessageQueueTest, QueuedWindowThatIsGoneOrHiddenShowsApplicationModal) {
    auto* deleted = new QWidget();
    deleted->show();
    QWidget hidden;
    hidden.show();
    QWidget shownWindow;
    shownWindow.show();
    // One queued answer for each of the three boxes, since all three are shown from the queue.
    for (int i = 0; i < 3; ++i)
        QueueAnswer(Place::Action);
    modMsgBoxes::MsgBoxTimer_PushEvent(modMsgBoxes::kEventInfo, modMsgBoxes::QueuedMessage{"a", "gelöscht", "", deleted});
    modMsgBoxes::MsgBoxTimer_PushEvent(modMsgBoxes::kEventWarning, modMsgBoxes::QueuedMessage{"b", "versteckt", "", &hidden});
    modMsgBoxes::MsgBoxTimer_PushEvent(modMsgBoxes::kEventError, modMsgBoxes::QueuedMessage{"c", "sichtbar", "", &shownWindow});
    // The window is deleted and the other hidden after their messages were queued but before the
    // event loop turns. The queue must then fall back to no window for both, while the visible
    // window is kept.
    delete deleted;
    hidden.hide();
    WaitForShown(3);
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Dialog.Message, "gelöscht");
    EXPECT_EQ(shown[0].Window, nullptr);
    // The event name picks the icon: the warning event gives Caution and the error event gives
    // Stop.
    EXPECT_EQ(shown[1].Dialog.Icon, MessageIcon::Caution);
    EXPECT_EQ(shown[1].Window, nullptr);
    EXPECT_EQ(shown[2].Dialog.Icon, MessageIcon::Stop);
    EXPECT_EQ(shown[2].Window, &shownWindow);
}

TEST_F(MessageQueueTest, UnknownNamesAndMissingMessages) {
    QueueAnswer(Place::Action);
    // An unknown event name shows nothing; the box with message "nie" never appears.
    modMsgBoxes::MsgBoxTimer_PushEvent("MsgBox_Unbekannt", modMsgBoxes::QueuedMessage{"x", "nie", "", nullptr});
    // A missing message still shows a box under the info name, with an empty message and the
    // default title.
    modMsgBoxes::MsgBoxTimer_PushEvent(modMsgBoxes::kEventInfo, std::nullopt);
    WaitForShown(1);
    ModalHelper::Wait(30);
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Dialog.Message, "");
    EXPECT_EQ(shown[0].Dialog.Title, "Pedavo Service");
    EXPECT_EQ(modMsgBoxes::MsgBoxTimer_Pending(), 0);
    // A shot that finds the queue empty ends at once.
    modMsgBoxes::MsgBoxTimer_Action();
    EXPECT_EQ(MessageDialogTesting::Shown().size(), 1u);
}

TEST_F(MessageQueueTest, ErrorsAndExceptions) {
    QueueAnswer(Place::Action);
    // MsgBox_Error fills in the title "Fehler" and the Stop icon, and shows its second argument as
    // the explanation.
    modMsgBoxes::MsgBox_Error("Datei fehlt", "Details");
    MessageDialog shown = MessageDialogTesting::Shown().back().Dialog;
    EXPECT_EQ(shown.Title, "Fehler");
    EXPECT_EQ(shown.Icon, MessageIcon::Stop);
    EXPECT_EQ(shown.Explanation, "Details");

    const NilObjectException error("x");
    QueueAnswer(Place::Action);
    modMsgBoxes::MsgBox_Exception("Fehler beim Laden", &error);
    shown = MessageDialogTesting::Shown().back().Dialog;
    // The explanation is the name modSystem gives the exception, which contains its class name.
    EXPECT_EQ(shown.Explanation, modSystem::Error_Name(&error));
    EXPECT_TRUE(shown.Explanation.contains("NilObjectException"));

    QueueAnswer(Place::Action);
    // A null exception pointer gives an empty explanation.
    modMsgBoxes::MsgBox_Exception("ohne", static_cast<const std::exception*>(nullptr));
    EXPECT_EQ(MessageDialogTesting::Shown().back().Dialog.Explanation, "");
}

TEST_F(MessageQueueTest, DebugOnlyInADevelopmentBuild) {
    // In a final-stage build the debug box neither shows nor logs. The 20 ms wait gives a queued
    // box the chance to appear if one had been queued.
    modMsgBoxes::MsgBox_Debug(Variant(42));
    ModalHelper::Wait(20);
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());
    EXPECT_TRUE(eoApp.Lines.isEmpty());

    // A development-stage application replaces the fixture's for the rest of the test. The debug
    // box then shows "Debuginformation" with the value as explanation and logs the two joined by a
    // colon.
    RecordingApp dev(VersionData::kStageDevelopment);
    AppAccess::ScopedApp scope(&dev);
    QueueAnswer(Place::Action);
    modMsgBoxes::MsgBox_Debug(Variant(42));
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog shown = MessageDialogTesting::Shown()[0].Dialog;
    EXPECT_EQ(shown.Title, "Debug");
    EXPECT_EQ(shown.Message, "Debuginformation");
    EXPECT_EQ(shown.Explanation, "42");
    EXPECT_EQ(dev.Lines, QStringList({"Debuginformation:42"}));
}

TEST_F(MessageQueueTest, LookMessagesReachTheDebugBox) {
    // Installing the handler routes modLookMessages::MsgBox_Debug into the debug box; with the
    // development stage the text becomes the explanation. The handler is removed at the end so
    // other tests do not inherit it.
    modMsgBoxes::InstallLookMessageHandler();
    RecordingApp dev(VersionData::kStageDevelopment);
    AppAccess::ScopedApp scope(&dev);
    QueueAnswer(Place::Action);
    modLookMessages::MsgBox_Debug("Maximale Zahl von Tabs erreicht!");
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Explanation, "Maximale Zahl von Tabs erreicht!");
    modLookMessages::SetDebugMessageHandler(nullptr);
}

TEST_F(MessageQueueTest, InternalIdGoesToTheClipboardOnlyForJa) {
    QGuiApplication::clipboard()->setText("vorher");
    // Cancel is the "Nein" answer: the clipboard keeps "vorher".
    QueueAnswer(Place::Cancel);
    modMsgBoxes::MsgBox_ShowInternalID("Schule", Variant(qint64(4711)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "vorher");
    const MessageDialog shown = MessageDialogTesting::Shown().back().Dialog;
    EXPECT_EQ(shown.Title, "Interne ID anzeigen");
    // The message names the object in quotes and puts two spaces before the id.
    EXPECT_EQ(shown.Message, "Die interne ID von 'Schule' lautet:  4711");
    EXPECT_EQ(shown.Explanation, "Mit 'Ja' wird die ID in die Zwischenablage kopiert.");

    QueueAnswer(Place::Action);
    // Only the action place ("Ja") copies the id, as text "4711", to the clipboard.
    modMsgBoxes::MsgBox_ShowInternalID("Schule", Variant(qint64(4711)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4711");
}
