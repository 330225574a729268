// The Tab-focus chain, the key handling of text controls and their context menu,
// with minimal own controls that hand Tab and Return to the chain.
#include "ui/look/FocusChain.h"
#include "ui/look/advPageHeader.h"
#include "ui/look/modControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace {

// Wraps a Qt widget as a chain member that reports its kind, tab index and Return-stop flag, so
// the chain can be tested without real program controls.
template <class Base, FocusKind Kind>
class OwnControl : public Base, public infNextFocusControl {
public:
    explicit OwnControl(QWidget* parent, qint64 tabIndex, const QString& name = QString()) : Base(parent) {
        eiTabIndex = tabIndex;
        this->setObjectName(name);
    }
    // A named successor; while it is nullptr the chain uses window order.
    QWidget* GetNextFocusControl() override { return eoNext; }
    FocusKind FocusChain_Kind() const override { return Kind; }
    qint64 FocusChain_TabIndex() const override { return eiTabIndex; }
    bool FocusChain_EnterStop() const override { return ebEnterStop; }
    void FocusChain_SelectAll() override {
        // if constexpr compiles selectAll only for QLineEdit bases; the other kinds do nothing
        // here.
        if constexpr (std::is_base_of_v<QLineEdit, Base>)
            this->selectAll();
    }

    QWidget* eoNext = nullptr;
    // False makes Return pass over this control, as the memo box in ReturnPushesOKAndSkipsMemo
    // shows.
    bool ebEnterStop = true;
    qint64 eiTabIndex = 0;

protected:
    // Only the program's chain moves the focus.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Key presses on the three button kinds go to FocusChain_KeyEvent and all other kinds
            // go to TextEdit_KeyEvent; a handled key returns true and never reaches the Qt base
            // class.
            if constexpr (Kind == FocusKind::PushButton || Kind == FocusKind::CheckBox ||
                          Kind == FocusKind::RadioButton) {
                if (modExtends::FocusChain_KeyEvent(this, e))
                    return true;
            } else if (modControls::TextEdit_KeyEvent(this, key)) {
                return true;
            }
        }
        return Base::event(e);
    }
    // Returning true without moving stops Qt's own Tab navigation, so any focus change in these
    // tests comes from the chain.
    bool focusNextPrevChild(bool) override { return true; }
};

using Field = OwnControl<QLineEdit, FocusKind::Field>;
using Memo = OwnControl<QPlainTextEdit, FocusKind::MemoBox>;
using ListBox = OwnControl<QComboBox, FocusKind::List>;
using PushButton = OwnControl<QPushButton, FocusKind::PushButton>;
using CheckBox = OwnControl<QCheckBox, FocusKind::CheckBox>;
using RadioButton = OwnControl<QRadioButton, FocusKind::RadioButton>;

// Tab and Return carry "\t" and "\r" as their text because the chain code also inspects the typed
// character. sendEvent delivers the event at once, so the focus can be checked right after.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QString text;
    if (key == Qt::Key_Tab)
        text = "\t";
    else if (key == Qt::Key_Return)
        text = "\r";
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

QWidget* Focused() { return QApplication::focusWidget(); }

class FocusChainTest : public ::testing::Test {
protected:
    // Shows and activates the window so that setFocus takes effect and QApplication::focusWidget
    // reports the control.
    void Show() {
        eoWindow.resize(400, 400);
        eoWindow.show();
        QApplication::setActiveWindow(&eoWindow);
    }
    // ASSERT stops the test when the focus does not land, instead of going on with a wrong start.
    void FocusOn(QWidget* control) {
        control->setFocus();
        ASSERT_EQ(Focused(), control);
    }
    QWidget eoWindow;
};

// Separators become "-" so the whole menu can be compared with one string list.
QStringList Captions(QMenu& menu) {
    QStringList captions;
    for (QAction* action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

}  // namespace

// Check box, both buttons, the radio button, the label and the pop-up combo box are no Tab stops,
// leaving f1, f2, memo, list and f3.
TEST_F(FocusChainTest, TabWrapsSkipsButtonsAndShiftReverses) {
    auto* f1 = new Field(&eoWindow, 0, "f1");
    new CheckBox(&eoWindow, 1, "chk");
    auto* f2 = new Field(&eoWindow, 2, "f2");
    new PushButton(&eoWindow, 3, "btnApply");
    new RadioButton(&eoWindow, 4, "rad");
    new QLabel("Beschriftung", &eoWindow);  // tab index = sibling position
    auto* memo = new Memo(&eoWindow, 6, "memo");
    memo->setTabChangesFocus(true);
    auto* list = new ListBox(&eoWindow, 7, "lst");
    list->setEditable(true);
    auto* popup = new QComboBox(&eoWindow);  // a pop-up menu: never a stop
    popup->setProperty("TabIndex", 8);
    auto* f3 = new Field(&eoWindow, 9, "f3");
    new PushButton(&eoWindow, 10, "btnOK");
    Show();

    FocusOn(f1);
    QList<QWidget*> seen;
    // Six presses from f1 walk the five stops once and then wrap from f3 to f1 and on to f2.
    for (int i = 0; i < 6; ++i) {
        Press(Focused(), Qt::Key_Tab);
        seen << Focused();
    }
    EXPECT_EQ(seen, (QList<QWidget*>{f2, memo, list, f3, f1, f2}));

    FocusOn(f1);
    // Backtab from the first stop wraps to the last one, and Shift+Tab moves backwards just like
    // it.
    Press(f1, Qt::Key_Backtab);
    EXPECT_EQ(Focused(), f3);
    Press(f3, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), list);

    // Tab selects the whole text of an edit field.
    f2->setText("Inhalt");
    FocusOn(f1);
    Press(f1, Qt::Key_Tab);
    EXPECT_EQ(f2->selectedText(), "Inhalt");
}

TEST_F(FocusChainTest, ReturnPushesOKAndSkipsMemo) {
    auto* f1 = new Field(&eoWindow, 0, "f1");
    auto* memo = new Memo(&eoWindow, 1, "memo");
    memo->ebEnterStop = false;
    auto* f2 = new Field(&eoWindow, 2, "f2");
    auto* cancel = new PushButton(&eoWindow, 3, "btnCancel");
    auto* ok = new PushButton(&eoWindow, 4, "btnOK");
    int okClicks = 0, cancelClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    Show();

    FocusOn(f1);
    // The memo box between f1 and f2 has ebEnterStop false, so Return goes straight to f2.
    Press(f1, Qt::Key_Return);
    EXPECT_EQ(Focused(), f2);  // the memo box is passed over
    Press(f2, Qt::Key_Return);  // next is btnCancel: btnOK is pushed
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 0);

    // Return in a memo box is typed; Control+Return pushes btnOK.
    memo->setFocus();
    QString key = "\r";
    // A plain Return in a memo box is not handled (false), so it is typed as a line break.
    EXPECT_FALSE(modControls::KeyDown_TextEdit(memo, key));
    {
        KeyState::ScopedKeyModifiers control(Qt::ControlModifier);
        EXPECT_TRUE(modControls::KeyDown_TextEdit(memo, key));
        EXPECT_EQ(key, "\r");  // not replaced
    }
    EXPECT_EQ(okClicks, 2);

    // Tab and Return that move the focus replace the key.
    key = "\t";
    // When Tab moves the focus, the key is replaced by a NUL character so the caller does not
    // insert it.
    EXPECT_TRUE(modControls::KeyDown_TextEdit(f1, key));
    EXPECT_EQ(key, QString(QChar(0)));
    // Character 3 counts as Enter just like Return; an empty key does not.
    EXPECT_TRUE(modControls::KeyDown_IsEnter(nullptr, QString(QChar(3))));
    EXPECT_FALSE(modControls::KeyDown_IsEnter(nullptr, QString()));
    key = "a";
    // An ordinary letter is not handled, and a null control gives false.
    EXPECT_FALSE(modControls::KeyDown_TextEdit(f1, key));
    EXPECT_FALSE(modControls::KeyDown_TextEdit(nullptr, key));
}

// With no btnOK, Return on the last stop wraps to the first, and Control+Return pushes btnNext
// while the focus stays on f1.
TEST_F(FocusChainTest, ReturnWithoutOKWrapsAndControlReturnFindsNext) {
    auto* f1 = new Field(&eoWindow, 0, "f1");
    auto* f2 = new Field(&eoWindow, 1, "f2");
    f2->ebEnterStop = false;
    auto* f3 = new Field(&eoWindow, 2, "f3");
    auto* next = new PushButton(&eoWindow, 3, "btnNext");
    int nextClicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&] { ++nextClicks; });
    Show();

    FocusOn(f3);
    Press(f3, Qt::Key_Return);
    EXPECT_EQ(Focused(), f1);  // wraps to the first stop
    Press(f1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_EQ(Focused(), f1);
    delete next;
    // f2 is not a Return stop, so Return from f1 lands on f3.
    Press(f1, Qt::Key_Return, Qt::ControlModifier);  // neither button: moves like Return
    EXPECT_EQ(Focused(), f3);
}

// No key path pushes a hidden or disabled OK button: the Return walk goes on
// past btnCancel, and Control+Return falls back to a usable btnNext.
TEST_F(FocusChainTest, KeysNeverPushAnUnusableConfirmingButton) {
    auto* f1 = new Field(&eoWindow, 0, "f1");
    auto* f2 = new Field(&eoWindow, 1, "f2");
    new PushButton(&eoWindow, 2, "btnCancel");
    auto* ok = new PushButton(&eoWindow, 3, "btnOK");
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    Show();

    struct Case {
        const char* name;
        bool hidden;
        bool disabledParent;
    };
    auto* box = new QWidget(&eoWindow);  // a container that can be switched off
    // Each case makes btnOK unusable in a different way: hidden, itself disabled, or inside a
    // disabled container.
    for (const Case& c : {Case{"hidden", true, false}, Case{"disabled", false, false},
                          Case{"in a disabled container", false, true}}) {
        SCOPED_TRACE(c.name);
        // setParent hides a widget, so the visibility has to be set again after it.
        ok->setParent(c.disabledParent ? box : &eoWindow);
        ok->setVisible(!c.hidden);
        // The button itself is disabled only in the "disabled" case, so each case has exactly one
        // cause.
        ok->setEnabled(c.hidden || c.disabledParent);
        box->setEnabled(!c.disabledParent);
        // The container is created after the window was shown, so it needs an explicit show.
        box->show();
        EXPECT_FALSE(modControls::PushButton_Usable(ok));

        FocusOn(f2);
        Press(f2, Qt::Key_Return);  // reaches btnCancel, then btnOK: both refused
        EXPECT_EQ(okClicks, 0);
        EXPECT_EQ(Focused(), f1);  // the walk went on and wrapped

        // Control+Return: nothing to push, the key is consumed.
        QString key = "\r";
        KeyState::ScopedKeyModifiers control(Qt::ControlModifier);
        // Control+Return with no usable confirming button still returns true, so the key is not
        // typed into the field.
        EXPECT_TRUE(modControls::KeyDown_TextEdit(f1, key));
        EXPECT_EQ(okClicks, 0);
        EXPECT_EQ(Focused(), f1);
    }

    // An unusable btnOK lets Control+Return push btnNext.
    auto* next = new PushButton(&eoWindow, 4, "btnNext");
    int nextClicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&] { ++nextClicks; });
    // Widgets added after Show stay hidden until shown.
    next->show();
    Press(f1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_EQ(okClicks, 0);
    // PushConfirmButton reports Pushed when btnNext could be pushed, Unusable when no button is
    // usable, and Missing for a null window.
    EXPECT_EQ(modControls::PushConfirmButton(&eoWindow), modControls::ConfirmPush::Pushed);
    EXPECT_EQ(nextClicks, 2);
    next->hide();
    EXPECT_EQ(modControls::PushConfirmButton(&eoWindow), modControls::ConfirmPush::Unusable);
    EXPECT_EQ(modControls::PushConfirmButton(nullptr), modControls::ConfirmPush::Missing);

    // A usable btnOK is pushed first again.
    ok->setParent(&eoWindow);
    ok->setEnabled(true);
    ok->show();
    next->show();
    Press(f1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(nextClicks, 2);
}

// A named successor is used while it is enabled; otherwise the chain falls back to window order.
TEST_F(FocusChainTest, NamedSuccessorAndSelfAsLastResort) {
    auto* f1 = new Field(&eoWindow, 0, "f1");
    auto* f2 = new Field(&eoWindow, 1, "f2");
    auto* f3 = new Field(&eoWindow, 2, "f3");
    Show();
    f1->eoNext = f3;
    FocusOn(f1);
    Press(f1, Qt::Key_Tab);
    EXPECT_EQ(Focused(), f3);
    f3->setEnabled(false);
    FocusOn(f1);
    Press(f1, Qt::Key_Tab);  // the named control is disabled: window order
    EXPECT_EQ(Focused(), f2);

    // Only the control itself is left: it is tried last and selects its text.
    f1->setEnabled(false);
    f2->setText("Wert");
    FocusOn(f2);
    Press(f2, Qt::Key_Tab);
    EXPECT_EQ(Focused(), f2);
    EXPECT_EQ(f2->selectedText(), "Wert");
}

// Tabbing from a field on the first page to one on the second switches the header to "p1" and the
// panel to index 1 before the focus moves.
TEST_F(FocusChainTest, TargetOnAnotherPageShowsItsPage) {
    auto* header = new advPageHeader(&eoWindow);
    auto* panel = new advPagePanel(&eoWindow);
    panel->setGeometry(0, 30, 300, 200);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    panel->addWidget(page0);
    panel->addWidget(page1);
    header->Pages(panel);
    header->Page_Add("p0", "Erste", 0);
    header->Page_Add("p1", "Zweite", 1);
    auto* a = new Field(page0, 0, "a");
    auto* b = new Field(page1, 0, "b");
    Show();
    EXPECT_EQ(modExtends::PanelNumber(b), 2);
    EXPECT_EQ(modExtends::FocusOrderKey(b), "02020000");
    EXPECT_EQ(modExtends::FocusOrderKey(header), "00000000");

    FocusOn(a);
    Press(a, Qt::Key_Tab);
    EXPECT_EQ(header->Value().StringValue(), "p1");
    EXPECT_EQ(panel->currentIndex(), 1);
    EXPECT_EQ(Focused(), b);

    // A disabled header page stays where it is.
    header->Page_Enabled("p0", false);
    // The only other stop, a, lies on the disabled page, so the panel stays on index 1.
    Press(b, Qt::Key_Tab);
    EXPECT_EQ(panel->currentIndex(), 1);
}

// A QTabWidget switches its current tab the same way when the next stop lies on another tab.
TEST_F(FocusChainTest, TabPanelSwitchesItsTab) {
    auto* tabs = new QTabWidget(&eoWindow);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    tabs->addTab(page0, "Eins");
    tabs->addTab(page1, "Zwei");
    auto* a = new Field(page0, 0, "a");
    auto* b = new Field(page1, 0, "b");
    Show();
    FocusOn(a);
    Press(a, Qt::Key_Tab);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(Focused(), b);
}

// A read-only field and a disabled field get the same three entries, Copy, separator and Select
// All; in the disabled field both entries are switched off.
TEST(TextMenuTest, ReadOnlyDisabledAndWriteable) {
    QLineEdit field;
    field.setText("Hallo Welt");
    field.setReadOnly(true);
    QMenu readOnly;
    ASSERT_TRUE(modControls::TextEditControl_ConstructContextualMenu(&field, &readOnly));
    EXPECT_EQ(Captions(readOnly), (QStringList{"&Kopieren", "-", "&Alles markieren"}));

    field.setReadOnly(false);
    field.setEnabled(false);
    QMenu disabled;
    modControls::TextEditControl_ConstructContextualMenu(&field, &disabled);
    EXPECT_EQ(Captions(disabled), (QStringList{"&Kopieren", "-", "&Alles markieren"}));
    EXPECT_FALSE(disabled.actions().at(0)->isEnabled());
    EXPECT_FALSE(disabled.actions().at(2)->isEnabled());

    field.setEnabled(true);
    QApplication::clipboard()->clear();
    QMenu writeable;
    // A writeable field gets all entries; without a selection Cut and Delete are off, Paste is off
    // while the clipboard is empty, and no entry has an icon.
    modControls::TextEditControl_ConstructContextualMenu(&field, &writeable);
    EXPECT_EQ(Captions(writeable), (QStringList{"&Ausschneiden", "&Kopieren", "E&insetzen", "&Löschen", "-",
                                                 "&Alles markieren"}));
    const QList<QAction*> items = writeable.actions();
    EXPECT_EQ(items.at(0)->objectName(), "edit_cut");
    EXPECT_FALSE(items.at(0)->isEnabled());
    EXPECT_TRUE(items.at(1)->isEnabled());
    EXPECT_FALSE(items.at(2)->isEnabled());  // nothing to paste
    EXPECT_FALSE(items.at(3)->isEnabled());
    EXPECT_TRUE(items.at(0)->icon().isNull());

    // Copy without a selection copies the whole text and leaves it selected.
    EXPECT_TRUE(modControls::TextEditControl_ContextualMenuAction(&field, items.at(1)));
    EXPECT_EQ(QApplication::clipboard()->text(), "Hallo Welt");
    EXPECT_EQ(field.selectedText(), "Hallo Welt");

    // Selecting the first six characters and cutting them leaves "Welt" and puts "Hallo " on the
    // clipboard.
    field.setSelection(0, 6);
    EXPECT_TRUE(modControls::TextEditControl_ContextualMenuAction(&field, items.at(0)));  // cut
    EXPECT_EQ(field.text(), "Welt");
    EXPECT_EQ(QApplication::clipboard()->text(), "Hallo ");
    // With the cursor after "Welt", Paste appends the clipboard text.
    field.setCursorPosition(4);
    EXPECT_TRUE(modControls::TextEditControl_ContextualMenuAction(&field, items.at(2)));  // paste
    EXPECT_EQ(field.text(), "WeltHallo ");
    field.setSelection(0, 4);
    // Delete removes the selection but leaves the clipboard as it was.
    EXPECT_TRUE(modControls::TextEditControl_ContextualMenuAction(&field, items.at(3)));  // delete
    EXPECT_EQ(field.text(), "Hallo ");
    EXPECT_EQ(QApplication::clipboard()->text(), "Hallo ");

    QAction other("Anderes");
    other.setObjectName("edit_other");
    // An action with an unknown object name is not handled, and a null control or null menu makes
    // construction fail.
    EXPECT_FALSE(modControls::TextEditControl_ContextualMenuAction(&field, &other));
    EXPECT_FALSE(modControls::TextEditControl_ConstructContextualMenu(nullptr, &writeable));
    EXPECT_FALSE(modControls::TextEditControl_ConstructContextualMenu(&field, nullptr));
}

// A password field offers neither Copy nor Cut; the edit_copy action and the Control+C and
// Control+X key presses all leave the clipboard at "vorher" and the text unchanged.
TEST(TextMenuTest, MaskedFieldNeverHandsOutItsText) {
    Field password(nullptr, 0, "edtPassword");
    password.setEchoMode(QLineEdit::Password);
    password.setText("geheim");
    password.selectAll();
    QMenu menu;
    modControls::TextEditControl_ConstructContextualMenu(&password, &menu);
    const QStringList captions = Captions(menu);
    EXPECT_FALSE(captions.contains("&Kopieren"));
    EXPECT_FALSE(captions.contains("&Ausschneiden"));

    QApplication::clipboard()->setText("vorher");
    QAction copy;
    copy.setObjectName("edit_copy");
    modControls::TextEditControl_ContextualMenuAction(&password, &copy);
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
    QApplication::sendEvent(&password, &ctrlC);
    QKeyEvent ctrlX(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, "x");
    QApplication::sendEvent(&password, &ctrlX);
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    EXPECT_EQ(password.text(), "geheim");
}

TEST(TextMenuTest, MemoBoxMenu) {
    QPlainTextEdit memo;
    memo.setPlainText("Zeile eins\nZeile zwei");
    QMenu menu;
    ASSERT_TRUE(modControls::TextEditControl_ConstructContextualMenu(&memo, &menu));
    // Select All is the last entry, and its action selects the whole text, line break included.
    QAction* all = menu.actions().last();
    EXPECT_EQ(all->objectName(), "edit_selall");
    modControls::TextEditControl_ContextualMenuAction(&memo, all);
    EXPECT_EQ(memo.textCursor().selection().toPlainText(), "Zeile eins\nZeile zwei");
}

// One lookup for every control: the window's "TabIndex" property, else the
// position among the sibling widgets; a control without a parent is 0.
TEST(FocusChain, StoredTabIndex) {
    QWidget window;
    QWidget first(&window);
    // A plain QObject child is not counted among the siblings, so second gets 1, not 2.
    QObject notAWidget(&window);
    QWidget second(&window);
    QWidget numbered(&window);
    numbered.setProperty("TabIndex", 7);
    QWidget alone;
    EXPECT_EQ(modExtends::TabIndex_Stored(&first), 0);
    EXPECT_EQ(modExtends::TabIndex_Stored(&second), 1);
    EXPECT_EQ(modExtends::TabIndex_Stored(&numbered), 7);
    EXPECT_EQ(modExtends::TabIndex_Stored(&alone), 0);
    EXPECT_EQ(modExtends::TabIndex_Stored(nullptr), 0);
    // For a widget without a property, TabIndex agrees with the stored position.
    EXPECT_EQ(modExtends::TabIndex(&second), 1);
}
