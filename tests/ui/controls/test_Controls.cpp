// The push button, the label and the edit field of the control library.
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Sends a press and then a release through QApplication::sendEvent, so the widget handles both
// keys before the call returns and no event loop has to run.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Gives each menu entry in order, a separator as "-" and any other action as its object name, so a
// test can compare a whole menu layout with one QStringList.
QStringList ItemNames(QMenu& menu) {
    QStringList names;
    for (QAction* action : menu.actions())
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

}  // namespace

// ---- btnPushButton -------------------------------------------------------------------

TEST(PushButton, ActionNeverRunsTwiceAtOnce) {
    btnPushButton button;
    int actions = 0;
    button.Action = [&] {
        ++actions;
        button.click();  // pushing its own button from the handler is dropped
    };
    // The nested click made inside Action is dropped while Action is still running, so the first
    // click counts 1 and not 2 or more.
    button.click();
    EXPECT_EQ(actions, 1);
    // A click made after the handler has returned runs Action again, so the guard only blocks
    // re-entry and never later clicks.
    button.click();
    EXPECT_EQ(actions, 2);
}

TEST(PushButton, AnExceptionLeavesTheButtonIdle) {
    btnPushButton button;
    int actions = 0;
    button.Action = [&] {
        ++actions;
        // Only the first run throws, so the second click shows whether the exception cleared the
        // busy state.
        if (actions == 1)
            throw std::runtime_error("Fehler");
    };
    // The exception passes out of click() to the caller and AlreadyInAction is false afterwards;
    // if that state stayed set, the click below would be dropped and actions would stay at 1.
    EXPECT_THROW(button.click(), std::runtime_error);
    EXPECT_FALSE(button.AlreadyInAction());
    button.click();
    EXPECT_EQ(actions, 2);
}

TEST(PushButton, OpeningAppliesTheDefaults) {
    QWidget window;
    btnPushButton tall(&window);
    tall.setGeometry(0, 0, 80, 24);
    btnPushButton other(&window);
    other.setGeometry(0, 0, 80, 30);
    // Both geometries are set before the first show, which opens the buttons: the one set to 24
    // high ends at 20 while the one set to 30 keeps 30.
    window.show();  // the first show opens them
    EXPECT_EQ(tall.height(), 20);
    EXPECT_EQ(other.height(), 30);
    // Opening also leaves autoDefault off, sets no next-focus control and keeps EnterStop on.
    EXPECT_FALSE(tall.autoDefault());
    EXPECT_EQ(tall.GetNextFocusControl(), nullptr);
    EXPECT_TRUE(tall.EnterStop);
}

TEST(PushButton, TabHandledByTheWindowKeepsTheFocus) {
    QWidget window;
    btnPushButton first(&window);
    edtField second(&window);
    window.show();
    first.setFocus();
    // The window is made active so that QApplication::focusWidget reports where Tab moves the
    // focus.
    QApplication::setActiveWindow(&window);
    // OnKeyDown answering true for the tab text tells the button the window has handled the key,
    // and the focus then stays on the button.
    first.OnKeyDown = [](const QString& key) { return key == QLatin1String("\t"); };
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &first);
    // Without the window's answer the chain moves the focus on.
    first.OnKeyDown = nullptr;
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &second);
}

// ---- labLabel ---------------------------------------------------------------------------

TEST(Label, HeightForLines) {
    struct Case {
        double height;
        qint64 lines, expected;
    };
    // Worked numbers: height 16 gives 18 for one line, 34 for two, 51 for three and 170 for ten,
    // and 15.5 gives 49 for three; 16 × 3 is 48 and not 51, so these cases pin the exact padding
    // and rounding of HeightForLines.
    const Case cases[] = {{16, 1, 18}, {16, 2, 34}, {16, 3, 51}, {16, 10, 170}, {15.5, 3, 49}};
    for (const Case& c : cases)
        EXPECT_EQ(labLabel::HeightForLines(c.height, c.lines), c.expected) << c.height << " x " << c.lines;

    labLabel label("Text", nullptr);
    label.resize(100, 33);
    // Zero and negative line counts leave the height at 33, so only a positive count resizes the
    // label.
    label.SetHeightForMaxNumberOfLines(0);
    label.SetHeightForMaxNumberOfLines(-2);
    EXPECT_EQ(label.height(), 33);
}

TEST(Label, DarkModeColour) {
    labLabel label("Text", nullptr);
    {
        // Inside this scope dark mode is on: the navy preset is shown as (25, 130, 210), while any
        // other colour, here (1, 2, 3), is used unchanged.
        Appearance::ScopedDarkMode dark(true);
        label.TextColor(modColors::Color_Navy());
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(25, 130, 210));
        label.TextColor(Color(1, 2, 3));
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(1, 2, 3));
    }
    // Once the dark scope has ended, light mode is set and navy appears as (15, 79, 130).
    Appearance::ScopedDarkMode light(false);
    label.TextColor(modColors::Color_Navy());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(15, 79, 130));
}

TEST(Label, OpeningFixesTheMaximalWidth) {
    labLabel label("Kurz", nullptr);
    label.resize(300, 20);
    // The first Open records the current width of 300 as the maximal width.
    label.Open();
    EXPECT_EQ(label.MaxWidth(), 300);
    label.resize(10, 20);
    // Opening again after the resize to 10 keeps 300, so the maximal width is taken only once.
    label.Open();  // once only
    EXPECT_EQ(label.MaxWidth(), 300);
}

// ---- edtField ------------------------------------------------------------------------------

TEST(EditField, TextFocusPutsTheCaretAtTheEnd) {
    QWidget window;
    edtField field(&window);
    window.show();
    field.setText("Anfang");
    field.selectAll();
    // An empty text keeps the current content, clears the selection and puts the caret after the
    // last character, position 6 for the six letters.
    field.Text_Focus(QString());
    EXPECT_EQ(field.text(), "Anfang");
    EXPECT_EQ(field.cursorPosition(), 6);
    EXPECT_FALSE(field.hasSelectedText());
    // A non-empty text replaces the content, and the caret again goes to its end, 3 for three
    // letters.
    field.Text_Focus("Neu");
    EXPECT_EQ(field.text(), "Neu");
    EXPECT_EQ(field.cursorPosition(), 3);
}

TEST(EditField, Writeable) {
    QWidget window;
    edtField field(&window);
    window.show();
    EXPECT_TRUE(field.Writeable());
    // A read-only field gets Color_Background as its base colour; writeable again, it goes back to
    // white.
    field.Writeable(false);
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_FALSE(field.Writeable());
    EXPECT_EQ(field.palette().color(QPalette::Base), modColors::ToQColor(modColors::Color_Background()));
    field.Writeable(true);
    EXPECT_TRUE(field.Writeable());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(255, 255, 255));
    // Writeable also answers false for a disabled or a hidden field, even with read-only off.
    field.setEnabled(false);
    EXPECT_FALSE(field.Writeable());
    field.setEnabled(true);
    field.hide();
    EXPECT_FALSE(field.Writeable());
}

TEST(EditField, ContextMenu) {
    edtField field;
    field.setText("Inhalt");
    // With read-only on, the menu keeps only copy, a separator and select-all.
    field.setReadOnly(true);
    QMenu menu;
    EXPECT_TRUE(field.ConstructContextualMenu(&menu));
    EXPECT_EQ(ItemNames(menu), QStringList({"edit_copy", "-", "edit_selall"}));

    QMenu own;
    // OnPopupMenu answering true makes the window's entries replace the shared ones, so only
    // "mine" is left.
    field.OnPopupMenu = [](QMenu* base) {
        base->addAction("Eigenes")->setObjectName("mine");
        return true;
    };
    EXPECT_TRUE(field.ConstructContextualMenu(&own));
    EXPECT_EQ(ItemNames(own), QStringList({"mine"}));

    QString handled;
    // The handler receives the chosen action's object name, and its answer is passed back; a null
    // action gives false.
    field.OnPopupMenu_Action = [&handled](const QString& name) {
        handled = name;
        return name == QLatin1String("mine");
    };
    EXPECT_TRUE(field.ContextualMenuAction(own.actions().first()));
    EXPECT_EQ(handled, "mine");
    EXPECT_FALSE(field.ContextualMenuAction(nullptr));
}

// Control+Return pushes the window's OK button, or its Next button without
// one, but never a hidden or disabled one.
TEST(EditField, ControlReturnPushesOnlyAUsableConfirmingButton) {
    QWidget window;
    edtField field(&window);
    btnPushButton ok("&OK", &window);
    ok.setObjectName("btnOK");
    int pushes = 0;
    QObject::connect(&ok, &QPushButton::clicked, [&] { ++pushes; });
    window.show();

    // The confirming button is found by its object name btnOK and pushed once.
    KeyClick(&field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pushes, 1);

    ok.hide();
    // A hidden OK button is not pushed, and neither is a disabled one below; keypad Enter with
    // Control follows the same rule as Return.
    KeyClick(&field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pushes, 1);

    ok.show();
    ok.setEnabled(false);
    KeyClick(&field, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(pushes, 1);

    QWidget wizard;
    edtField wizardField(&wizard);
    btnPushButton next("&Fortfahren", &wizard);
    next.setObjectName("btnNext");
    int nextPushes = 0;
    QObject::connect(&next, &QPushButton::clicked, [&] { ++nextPushes; });
    wizard.show();
    // A window with no btnOK falls back to the button named btnNext.
    KeyClick(&wizardField, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nextPushes, 1);

    // A disabled or hidden OK button leaves the way to a usable Next button.
    btnPushButton wizardOk("&OK", &wizard);
    wizardOk.setObjectName("btnOK");
    int wizardOkPushes = 0;
    QObject::connect(&wizardOk, &QPushButton::clicked, [&] { ++wizardOkPushes; });
    wizardOk.show();
    wizardOk.setEnabled(false);
    // The disabled OK button is passed over, so Next is pushed instead.
    KeyClick(&wizardField, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nextPushes, 2);
    wizardOk.setEnabled(true);
    wizardOk.hide();
    KeyClick(&wizardField, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(nextPushes, 3);
    // The OK button was disabled or hidden on each press, so it was never pushed.
    EXPECT_EQ(wizardOkPushes, 0);
}

// A password-masked field never hands its text out and never loses it to the
// cut key; its menu offers neither cut nor copy.
TEST(EditField, MaskedFieldKeepsItsTextFromCopyAndCut) {
    QWidget window;
    edtField password(&window);
    password.setEchoMode(QLineEdit::Password);
    window.show();
    password.setText("geheim");
    // The clipboard gets a known text first, so any copy or cut would show up as a changed
    // clipboard.
    QApplication::clipboard()->setText("vorher");
    // Control+X and Control+C are each tried on the fully selected masked text.
    for (int key : {Qt::Key_X, Qt::Key_C}) {
        SCOPED_TRACE(key);
        password.selectAll();
        KeyClick(&password, key, Qt::ControlModifier);
        EXPECT_EQ(password.text(), "geheim");
        EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    }
    QMenu menu;
    ASSERT_TRUE(password.ConstructContextualMenu(&menu));
    EXPECT_FALSE(ItemNames(menu).contains("edit_cut"));
    EXPECT_FALSE(ItemNames(menu).contains("edit_copy"));

    // A plain field still cuts.
    edtField plain(&window);
    plain.setText("offen");
    plain.selectAll();
    // A field with normal echo in the same window cuts as usual, so the blocking belongs to the
    // masked echo mode alone.
    KeyClick(&plain, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(plain.text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "offen");
}

TEST(EditField, EndOfLineHandlerKeepsTheKey) {
    QWidget window;
    edtField field(&window);
    edtField other(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field.setFocus();
    int endOfLine = 0;
    // OnKeyEndOfLine answering true marks Return as handled, so the focus does not move on to the
    // other field.
    field.OnKeyEndOfLine = [&endOfLine](const QString&) {
        ++endOfLine;
        return true;
    };
    KeyClick(&field, Qt::Key_Return);
    EXPECT_EQ(endOfLine, 1);
    EXPECT_EQ(QApplication::focusWidget(), &field);
}

TEST(EditField, WindowItemsBeforeTheSharedMenu) {
    edtField field;
    field.setText("Inhalt");
    // Answering false keeps the shared entries and puts the window's own entries before them.
    field.OnPopupMenu = [](QMenu* base) {
        base->addAction("Eigenes")->setObjectName("mine");
        return false;
    };
    QMenu menu;
    EXPECT_TRUE(field.ConstructContextualMenu(&menu));
    // An editable field's shared menu has cut, copy, paste and delete, then a separator and
    // select-all.
    EXPECT_EQ(ItemNames(menu),
              QStringList({"mine", "edit_cut", "edit_copy", "edit_paste", "edit_delete", "-", "edit_selall"}));
}

// Tab selects the next field's whole text; Return passes over fields whose
// EnterStop is off and, at the window's Cancel button, pushes its OK button.
TEST(EditField, TabAndReturnWalks) {
    QWidget window;
    edtField first(&window);
    edtField skipped(&window);
    skipped.setText("übersprungen");
    // With EnterStop off, Tab still stops on this field but Return passes over it.
    skipped.EnterStop = false;
    btnPushButton cancel("Abbrechen", &window);
    cancel.setObjectName("btnCancel");
    btnPushButton ok("OK", &window);
    ok.setObjectName("btnOK");
    int pushes = 0;
    ok.Action = [&] { ++pushes; };
    window.show();
    QApplication::setActiveWindow(&window);

    first.setFocus();
    // Tab moves to the next field and selects all of its text.
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &skipped);
    EXPECT_EQ(skipped.selectedText(), "übersprungen");

    first.setFocus();
    // Return passes over the skipped field and the Cancel button, runs OK's Action once, and
    // leaves the focus on OK.
    KeyClick(&first, Qt::Key_Return);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(QApplication::focusWidget(), &ok);
}
