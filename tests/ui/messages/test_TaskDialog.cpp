// The task-dialog box on its message-dialog path and the option choices.
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "core/values/Exceptions.h"
#include "MessageTest.h"
#include "ui/messages/MessageDialog.h"
#include "ui/messages/NBTaskDialogIndirect.h"
#include "ui/messages/modMsgBoxes.h"

#include <QWidget>
#include <gtest/gtest.h>

using MessageDialogTesting::QueueAnswer;
using Place = MessageButtonPlace;
using namespace modTaskDialog;

namespace {

// Installs a plain application for each test, which supplies the default title "Pedavo Service"
// used in TwoOptions.
class TaskDialogTest : public MessageTest {
protected:
    // Builds one shared button entry from caption, id and default mark; the explanation stays
    // unset.
    static NBTaskDialogIndirectButtonRef Button(const QString& caption, TaskDialogButtonID id, bool isDefault = false) {
        auto button = std::make_shared<NBTaskDialogIndirectButton>();
        button->Caption = caption;
        button->ID = id;
        button->Default = isDefault;
        return button;
    }

    // The outputs are preset to IDYES and true, so the checks prove that ShowModal itself writes
    // IDNONE to radio and false to verified. Only the pressed button's id is returned.
    static TaskDialogButtonID Show(NBTaskDialogIndirect& box, Place press) {
        QueueAnswer(press);
        TaskDialogButtonID id = IDYES;
        TaskDialogButtonID radio = IDYES;
        bool verified = true;
        box.ShowModal(id, radio, verified);
        EXPECT_EQ(radio, IDNONE);
        EXPECT_FALSE(verified);
        return id;
    }

    AppObjectBase eoApp;
    AppAccess::ScopedApp eoScope{&eoApp};
};

}  // namespace

TEST_F(TaskDialogTest, OnlyTheMessageDialogPathExists) {
    NBTaskDialogIndirect box;
    // IsAvailable is false here, so every box in these tests goes through the message-dialog path.
    EXPECT_FALSE(box.IsAvailable());
}

TEST_F(TaskDialogTest, NoButtonsShowsTheDefaultButtonAlone) {
    NBTaskDialogIndirect box;
    // The cancel flag alone adds no cancel button when there are no buttons. A single "&OK" stands
    // in the action place and answers IDNONE.
    box.CommonButtonFlags = TDCBF_CANCEL_BUTTON;
    EXPECT_EQ(Show(box, Place::Action), IDNONE);
    const MessageDialog shown = LastShown();
    EXPECT_TRUE(shown.ActionButton.Visible);
    EXPECT_EQ(shown.ActionButton.Caption, "&OK");
    EXPECT_FALSE(shown.CancelButton.Visible);
}

TEST_F(TaskDialogTest, ButtonsAndCancelMapOntoThreePlaces) {
    NBTaskDialogIndirect box;
    box.Buttons = {Button("Ja", IDYES, true), Button("Nein", IDNO)};
    box.CommonButtonFlags = TDCBF_CANCEL_BUTTON;
    // Action, Alternate and Cancel map to the first entry, the second entry and the cancel flag's
    // button. Closing without a button answers IDNONE.
    EXPECT_EQ(Show(box, Place::Action), IDYES);
    EXPECT_EQ(Show(box, Place::Alternate), IDNO);
    EXPECT_EQ(Show(box, Place::Cancel), IDCANCEL);
    EXPECT_EQ(Show(box, Place::None), IDNONE);
    const MessageDialog shown = LastShown();
    EXPECT_EQ(shown.ActionButton.Caption, "Ja");
    EXPECT_TRUE(shown.ActionButton.Default);
    EXPECT_EQ(shown.AlternateActionButton.Caption, "Nein");
    EXPECT_EQ(shown.CancelButton.Caption, "Abbre&chen");
    EXPECT_TRUE(shown.CancelButton.Cancel);
    // The cancel flag's "Abbre&chen" carries the cancel mark but not the default, which stays on
    // the entry marked default.
    EXPECT_FALSE(shown.CancelButton.Default);
}

TEST_F(TaskDialogTest, AnEntryWithIdTwoIsTheCancelButton) {
    // An entry with the IDCANCEL id takes the cancel place whether or not the cancel flag is set.
    // The other entry moves to the action place, and the alternate place stays empty.
    for (bool flag : {false, true}) {
        NBTaskDialogIndirect box;
        box.Buttons = {Button("Stopp", IDCANCEL), Button("Weiter", IDYES, true)};
        box.CommonButtonFlags = flag ? TDCBF_CANCEL_BUTTON : TDCBF_NONE;
        EXPECT_EQ(Show(box, Place::Cancel), IDCANCEL);
        const MessageDialog shown = LastShown();
        EXPECT_EQ(shown.CancelButton.Caption, "Stopp");
        EXPECT_EQ(shown.ActionButton.Caption, "Weiter");
        EXPECT_FALSE(shown.AlternateActionButton.Visible);
    }
    // Alone, it stands in the action place with both marks.
    NBTaskDialogIndirect box;
    // With no other entry, the cancel entry moves to the action place, carries both the cancel and
    // default marks, and pressing it answers IDCANCEL.
    box.Buttons = {Button("Schliessen", IDCANCEL)};
    EXPECT_EQ(Show(box, Place::Action), IDCANCEL);
    const MessageDialog shown = LastShown();
    EXPECT_EQ(shown.ActionButton.Caption, "Schliessen");
    EXPECT_TRUE(shown.ActionButton.Cancel);
    EXPECT_TRUE(shown.ActionButton.Default);
    EXPECT_FALSE(shown.CancelButton.Visible);
}

TEST_F(TaskDialogTest, ThreeButtonsShowTwoAndSameCaptionsAnswerTheFirst) {
    NBTaskDialogIndirect box;
    // Only the first two entries get places; the third, with id 8, has none. With no cancel flag,
    // the cancel place stays hidden.
    box.Buttons = {Button("A", IDYES), Button("B", IDNO), Button("C", TaskDialogButtonID(8))};
    EXPECT_EQ(Show(box, Place::Alternate), IDNO);
    EXPECT_FALSE(LastShown().CancelButton.Visible);

    // Captions that differ only in letter case count as the same, so pressing the second place
    // answers the first entry's id, IDYES.
    box.Buttons = {Button("Gleich", IDYES), Button("gleich", IDNO)};
    EXPECT_EQ(Show(box, Place::Alternate), IDYES);
}

TEST_F(TaskDialogTest, IconsAndFlattenedTexts) {
    // The shield icon shares Caution with the warning icon. No icon gives MessageIcon::Default
    // here, not None as in MessageBox.
    const std::pair<qint64, MessageIcon> icons[] = {
        {TD_WARNING_ICON, MessageIcon::Caution}, {TD_SHIELD_ICON, MessageIcon::Caution},
        {TD_QUESTION_ICON, MessageIcon::Question}, {TD_ERROR_ICON, MessageIcon::Stop},
        {TD_INFORMATION_ICON, MessageIcon::Note}, {TD_NO_ICON, MessageIcon::Default},
    };
    for (const auto& [value, icon] : icons) {
        NBTaskDialogIndirect box;
        box.MainIcon = value;
        Show(box, Place::Action);
        EXPECT_EQ(LastShown().Icon, icon) << value;
    }
    NBTaskDialogIndirect box;
    // Texts are flattened: each line break (\r, \n or \r\n) becomes one space and the ends are
    // trimmed. " a\rb\r\nc " becomes "a b c", and "Titel\r\n" becomes "Titel".
    box.WindowTitle = "Titel\r\n";
    box.MainInstruction = "Zeile eins\nZeile zwei";
    box.Content = " a\rb\r\nc ";
    Show(box, Place::Action);
    const MessageDialog shown = LastShown();
    EXPECT_EQ(shown.Title, "Titel");
    EXPECT_EQ(shown.Message, "Zeile eins Zeile zwei");
    EXPECT_EQ(shown.Explanation, "a b c");
}

TEST_F(TaskDialogTest, WithinOnlyForAVisibleWindow) {
    QWidget window;
    window.show();
    NBTaskDialogIndirect box;
    box.ShowInWindow = &window;
    TaskDialogButtonID id, radio;
    bool verified;
    QueueAnswer(Place::Action);
    // ShowModal ignores ShowInWindow even though that window is visible.
    box.ShowModal(id, radio, verified);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, nullptr);
    QueueAnswer(Place::Action);
    // ShowModalWithin uses ShowInWindow only while the window is visible; after hide() the box
    // gets no window.
    box.ShowModalWithin(id, radio, verified);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, &window);
    window.hide();
    QueueAnswer(Place::Action);
    box.ShowModalWithin(id, radio, verified);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, nullptr);
}

TEST_F(TaskDialogTest, MissingButtonObjectThrows) {
    NBTaskDialogIndirect box;
    // A null entry in Buttons makes ShowModal throw before any output is written, so id keeps its
    // preset IDYES.
    box.Buttons = {nullptr};
    TaskDialogButtonID id = IDYES, radio = IDYES;
    bool verified = true;
    EXPECT_THROW(box.ShowModal(id, radio, verified), NilObjectException);
    EXPECT_EQ(id, IDYES);  // the references keep their values
}

TEST_F(TaskDialogTest, WindowsPackingHelpers) {
    // Trimmed, zero-terminated UTF-16 with room for characters outside the basic plane.
    const QString text = QStringLiteral(" Ä\U0001F600 ");
    const QByteArray block = NBTaskDialogIndirect::UTF16String2MemoryBlock(text);
    // " Ä" plus one character outside the basic plane is trimmed to three UTF-16 units: one for Ä
    // and a surrogate pair. That is 6 bytes, followed by 4 zero bytes, for 10 in total.
    ASSERT_EQ(block.size(), 3 * 2 + 4);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData())), QStringLiteral("Ä\U0001F600"));
    EXPECT_EQ(block.right(4), QByteArray(4, '\0'));

    NBTaskDialogIndirect box;
    std::vector<TaskDialogButton> structures;
    std::vector<QByteArray> blocks;
    TaskDialogButtonID defaultID = IDYES;
    // An empty list packs to an empty array and sets defaultID to IDNONE.
    const QByteArray none = box.Buttons_Create(structures, blocks, {}, defaultID);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(defaultID, IDNONE);

    box.Flags = TDF_USE_COMMAND_LINKS;
    auto a = Button("Eins\nx", IDYES, true);
    a->CaptionExplanation = "Mehr";
    // Both entries are marked default; the later one sets defaultID, giving IDNO. The array holds
    // exactly two TaskDialogButton structures.
    const QByteArray array = box.Buttons_Create(structures, blocks, {a, Button("Zwei", IDNO, true)}, defaultID);
    EXPECT_EQ(defaultID, IDNO);  // the last default wins
    ASSERT_EQ(structures.size(), 2u);
    EXPECT_EQ(array.size(), qsizetype(2 * sizeof(TaskDialogButton)));
    // With command links, the line break inside the caption becomes a space, and the caption
    // explanation follows after a "\n".
    EXPECT_EQ(QString::fromUtf16(structures[0].pszButtonText), "Eins x\nMehr");
    EXPECT_EQ(structures[1].nButtonID, IDNO);
    // Flags with more bits than command links alone append nothing.
    box.Flags = TDF_USE_COMMAND_LINKS | TDF_POSITION_RELATIVE_TO_WINDOW;
    structures.clear();
    box.Buttons_Create(structures, blocks, {a}, defaultID);
    EXPECT_EQ(QString::fromUtf16(structures[0].pszButtonText), "Eins x");
}

// ---- Option choices ----------------------------------------------------------------------

TEST_F(TaskDialogTest, TwoOptions) {
    QueueAnswer(Place::Action);
    // An empty title takes "Pedavo Service", and kind 48 gives Caution. " Abwarten " is trimmed,
    // the first option is default and answers 1, and the second option answers 2.
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("", 48, "Text", "Erkl", " Abwarten ", "Ignorieren", false, nullptr), 1);
    MessageDialog shown = LastShown();
    EXPECT_EQ(shown.Title, "Pedavo Service");
    EXPECT_EQ(shown.Icon, MessageIcon::Caution);
    EXPECT_EQ(shown.ActionButton.Caption, "Abwarten");
    EXPECT_TRUE(shown.ActionButton.Default);
    EXPECT_EQ(shown.AlternateActionButton.Caption, "Ignorieren");
    EXPECT_FALSE(shown.CancelButton.Visible);
    QueueAnswer(Place::Alternate);
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("", 48, "Text", "Erkl", "Abwarten", "Ignorieren", false, nullptr), 2);

    // The second option alone takes the first place and answers 2.
    QueueAnswer(Place::Action);
    // With the first option empty, the second option is shown in the action place but still
    // answers 2.
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("t", 48, "Text", "", "", "Ignorieren", false, nullptr), 2);
    EXPECT_EQ(LastShown().ActionButton.Caption, "Ignorieren");

    // With cancel: "Abbre&chen" answers 0; the first option stays default.
    QueueAnswer(Place::Cancel);
    // "&Ja|Yes" shows as "Ja": the first variant is kept and "&" is removed. The cancel button
    // "Abbre&chen" answers 0 and is not default.
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("t", 32, "Text", "", "&Ja|Yes", "Ja, zudem", true, nullptr), 0);
    shown = LastShown();
    EXPECT_EQ(shown.ActionButton.Caption, "Ja");
    EXPECT_TRUE(shown.ActionButton.Default);
    EXPECT_EQ(shown.CancelButton.Caption, "Abbre&chen");
    EXPECT_FALSE(shown.CancelButton.Default);

    // Both options empty: one button under the default caption, no cancel, answer 0.
    QueueAnswer(Place::Action);
    // With both options empty, one button is shown and the cancel button stays hidden even though
    // cancel was asked for. The answer is 0, and kind 0 gives MessageIcon::Default.
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("t", 0, "Text", "", "", "", true, nullptr), 0);
    shown = LastShown();
    EXPECT_TRUE(shown.ActionButton.Visible);
    EXPECT_FALSE(shown.CancelButton.Visible);
    EXPECT_EQ(shown.Icon, MessageIcon::Default);

    // Same captions: either answers 1.
    QueueAnswer(Place::Alternate);
    // Two identical captions both answer 1, even when the alternate place is pressed.
    EXPECT_EQ(modMsgBoxes::TaskDialog_TwoOptions("t", 0, "Text", "", "Gleich", "Gleich", false, nullptr), 1);
}

TEST_F(TaskDialogTest, OneOptionAndButtonCaptions) {
    QueueAnswer(Place::Action);
    // The result is true only when the action place is pressed and the option has a caption. An
    // empty caption gives false even for the action place.
    EXPECT_TRUE(modMsgBoxes::TaskDialog_OneOption("Pedavo Service", 32, "Import?", "", "Import ausführen", nullptr));
    QueueAnswer(Place::Cancel);
    EXPECT_FALSE(modMsgBoxes::TaskDialog_OneOption("Pedavo Service", 32, "Import?", "", "Import ausführen", nullptr));
    QueueAnswer(Place::Action);
    EXPECT_FALSE(modMsgBoxes::TaskDialog_OneOption("t", 32, "Import?", "", "", nullptr));

    // Button captions drop "&", are trimmed and keep only the first "|" variant, so
    // "E&insetzen|E&infügen" becomes "Einsetzen".
    EXPECT_EQ(modMsgBoxes::TaskDialog_BtnCaption(" &Ja "), "Ja");
    EXPECT_EQ(modMsgBoxes::TaskDialog_BtnCaption("E&insetzen|E&infügen"), "Einsetzen");
}

TEST_F(TaskDialogTest, ShowAsTaskDialogShowsTheDialogItself) {
    MessageDialog dialog;
    dialog.AlternateActionButton = {"Zwei", true, false, false};
    QWidget hidden;
    QueueAnswer(Place::Alternate);
    // The result points at the pressed button inside the given dialog. The hidden window is not
    // used, so none is recorded.
    EXPECT_EQ(modMsgBoxes::ShowAsTaskDialog_ModalWithin(dialog, &hidden), &dialog.AlternateActionButton);
    EXPECT_EQ(MessageDialogTesting::Shown().back().Window, nullptr);
    QueueAnswer(Place::None);
    // Closing without a button returns nullptr.
    EXPECT_EQ(modMsgBoxes::ShowAsTaskDialog_Modal(dialog), nullptr);
}
