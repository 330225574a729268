// The older tool button (press guard, Tab) and the key field (the question
// before the first change, the shared direct-writing flag, the menu, leaving).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <stdexcept>

#include "ui/controls/ControlMessages.h"
#include "ui/lists/btnToolButton_Old.h"
#include "ui/lists/edtFieldKey.h"

namespace {

// Sends only a press, with text for typed characters, because that is what the key field and the
// button react to.
void KeyClick(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Records the questions and answers them with a queued answer.
struct KeyFieldFixture : ::testing::Test {
    struct Question {
        QString title, text, explanation, first, second;
        qint64 kind;
        bool cancel;
    };
    QList<Question> questions;
    // Every question is answered with this value: in these tests 0 cancels, 1 picks the first
    // option and 2 picks the second.
    qint64 answer = 0;
    std::unique_ptr<modControlMessages::ScopedHandlers> scope;

    // The direct-writing flag is shared by all key fields, so it is reset before and after each
    // test to keep tests apart.
    void SetUp() override {
        edtFieldKey::AllowToWriteDirectly(false);
        modControlMessages::Handlers handlers;
        handlers.TaskDialog_TwoOptions = [this](const QString& title, qint64 kind, const QString& text,
                                                const QString& explanation, const QString& first, const QString& second,
                                                bool cancel, QWidget*) {
            questions.append({title, text, explanation, first, second, kind, cancel});
            return answer;
        };
        // The handlers stay installed for as long as the fixture holds this scope.
        scope = std::make_unique<modControlMessages::ScopedHandlers>(handlers);
    }
    void TearDown() override { edtFieldKey::AllowToWriteDirectly(false); }
};

}  // namespace

// ---- btnToolButton_Old ----------------------------------------------------------------

TEST(ToolButtonOld, PressGuardAndFailingAction) {
    btnToolButton_Old button;
    int actions = 0;
    bool fail = true;
    // The action clicks the button again while it is still running. That nested press is ignored,
    // so the count stays 1.
    button.Action = [&] {
        ++actions;
        button.click();  // a second press while the first runs
        if (fail)
            throw std::runtime_error("Fehler");
    };
    // The exception passes out of click, and AlreadyInAction is false afterwards, so the next
    // press runs again.
    EXPECT_THROW(button.click(), std::runtime_error);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(button.AlreadyInAction());
    fail = false;
    button.click();
    EXPECT_EQ(actions, 2);
}

TEST(ToolButtonOld, TabHandledByTheWindowStays) {
    btnToolButton_Old button;
    int asked = 0;
    button.OnGetNextFocusControl = [&]() -> QWidget* { return ++asked, nullptr; };
    // A true result from OnKeyDown for the Tab key means the window handled it, so no focus move
    // is started and OnGetNextFocusControl is not asked.
    button.OnKeyDown = [](const QString& key) { return key == QLatin1String("\t"); };
    KeyClick(&button, Qt::Key_Tab);
    EXPECT_EQ(asked, 0);  // no focus move was started
    button.OnKeyDown = nullptr;
    KeyClick(&button, Qt::Key_Tab);
    EXPECT_EQ(asked, 1);

    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // Setting the icon on a disabled button keeps both the icon and the disabled state.
    button.setEnabled(false);
    button.IconPV(QIcon(picture));
    EXPECT_FALSE(button.Icon().isNull());
    EXPECT_FALSE(button.isEnabled());
}

// ---- edtFieldKey -------------------------------------------------------------------------

TEST_F(KeyFieldFixture, TypingAsksOnceAndInsertsAtTheRememberedCaret) {
    edtFieldKey field;
    field.Open();
    // The caret is set at position 1 before typing, and the field is read-only after Open.
    field.setText(QStringLiteral("AB"));
    field.setCursorPosition(1);
    ASSERT_FALSE(field.Writable());

    // The cancel leaves the text unchanged and the field read-only.
    answer = 0;  // cancel
    KeyClick(&field, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("AB"));
    EXPECT_FALSE(field.Writable());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, QStringLiteral("Schlüssel ändern"));
    EXPECT_EQ(questions[0].first, QStringLiteral("Ja, diesen Schlüssel nun ändern"));
    EXPECT_EQ(questions[0].second, QStringLiteral("Ja, zudem weitere Schlüssel ändern"));
    // The question is shown with kind 32 and with a cancel option.
    EXPECT_EQ(questions[0].kind, 32);
    EXPECT_TRUE(questions[0].cancel);
    EXPECT_EQ(questions[0].explanation, QStringLiteral("Der Schlüsselwert sollte nicht verändert werden, da sonst "
                                                       "der Datenaustausch nicht mehr gewährleistet ist."));

    // With the first option, the typed key is inserted at the caret remembered before the
    // question, turning "AB" into "AxB".
    answer = 1;
    KeyClick(&field, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("AxB"));
    EXPECT_TRUE(field.Writable());
    KeyClick(&field, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(questions.size(), 2);  // writable: no further question
    // The first option makes only this field writable and leaves the shared flag off.
    EXPECT_FALSE(edtFieldKey::AllowToWriteDirectly());
}

TEST_F(KeyFieldFixture, WhichKeysAsk) {
    struct Case {
        const char* name;
        int key;
        const char* text;
        bool asks;
    };
    // Navigation keys and Escape never ask; Backspace, Delete and letters do. Since every answer
    // is a cancel, the text stays "KEY" in every case.
    const Case cases[] = {
        {"Left", Qt::Key_Left, "", false},     {"Right", Qt::Key_Right, "", false},
        {"Home", Qt::Key_Home, "", false},     {"End", Qt::Key_End, "", false},
        {"Escape", Qt::Key_Escape, "", false}, {"Backspace", Qt::Key_Backspace, "", true},
        {"Delete", Qt::Key_Delete, "", true},  {"letter", Qt::Key_Q, "q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edtFieldKey field;
        field.Open();
        // MsgBoxCaption is put into the explanation where the default text names the data
        // exchange.
        field.MsgBoxCaption = QStringLiteral("der Abgleich der Schüler");
        field.setText(QStringLiteral("KEY"));
        questions.clear();
        answer = 0;
        KeyClick(&field, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(questions.size(), c.asks ? 1 : 0);
        EXPECT_EQ(field.text(), QStringLiteral("KEY"));
        if (c.asks)
            EXPECT_TRUE(questions[0].explanation.contains(QStringLiteral(" sonst der Abgleich der Schüler nicht ")));
    }
}

TEST_F(KeyFieldFixture, SecondOptionOpensFurtherFieldsWritable) {
    edtFieldKey first;
    first.Open();
    // The second option sets the shared flag, so a field opened afterwards is writable at once and
    // stays so even after Writable(false). Typing into it asks nothing, and the empty field
    // becomes "b".
    answer = 2;
    KeyClick(&first, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(edtFieldKey::AllowToWriteDirectly());
    edtFieldKey second;
    second.Open();
    EXPECT_TRUE(second.Writable());
    second.Writable(false);  // direct writing: stays editable
    EXPECT_TRUE(second.Writable());
    KeyClick(&second, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(second.text(), QStringLiteral("b"));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(KeyFieldFixture, MenuAsksForChangesOnly) {
    edtFieldKey field;
    field.Open();
    field.setText(QStringLiteral("ALT"));
    QMenu menu;
    // The menu starts with the generate item followed by its separator.
    ASSERT_TRUE(field.Event_ConstructContextualMenu(&menu));
    EXPECT_EQ(menu.actions().at(0)->objectName(), QStringLiteral("Key_Generate"));
    EXPECT_EQ(menu.actions().at(1)->objectName(), QStringLiteral("Key_GenerateSep"));
    QAction copy;
    copy.setObjectName(QStringLiteral("edit_copy"));
    // Copying changes nothing, so no question is asked.
    field.Event_ContextualMenuAction(&copy);
    EXPECT_TRUE(questions.isEmpty());

    answer = 0;
    // Generating asks first and reports the action as handled; with a cancel the old key stays.
    EXPECT_TRUE(field.Event_ContextualMenuAction(menu.actions().at(0)));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, QStringLiteral("Neuen Schlüsselwert generieren"));
    EXPECT_EQ(field.text(), QStringLiteral("ALT"));
    answer = 1;
    field.Event_ContextualMenuAction(menu.actions().at(0));
    // With the first option, a new non-empty key replaces the old one.
    EXPECT_NE(field.text(), QStringLiteral("ALT"));
    EXPECT_FALSE(field.text().isEmpty());
}

TEST_F(KeyFieldFixture, LeavingStoresTheTrimmedKey) {
    edtFieldKey field;
    field.Open();
    field.setText(QStringLiteral(" ab c "));
    // While read-only, losing focus leaves the text alone. Once writable, the key is stored
    // uppercased with every space removed, so " ab c " becomes "ABC" and the field stays writable.
    field.Event_LostFocus();  // read-only: unchanged
    EXPECT_EQ(field.text(), QStringLiteral(" ab c "));
    field.Writable(true);
    field.Event_LostFocus();
    EXPECT_EQ(field.text(), QStringLiteral("ABC"));
    EXPECT_TRUE(field.Writable());
}
