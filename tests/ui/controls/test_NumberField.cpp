// The number field in a German locale: display rule, change rule, stepping,
// reading the value.
#include "core/text/modFormat.h"
#include "support/TestSupport.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <limits>

namespace {

// No text argument is needed here, because only arrow keys and Return are sent.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// A German locale gives a comma for decimals and a dot for grouping. Learned formats are reset
// before and after each test so none leaks from one test into the next.
class NumberField : public ::testing::Test {
protected:
    NumberField() : eoLocale(QStringLiteral("de_DE")) { modFormat::Format_ResetLearned(); }
    ~NumberField() override { modFormat::Format_ResetLearned(); }

private:
    TestSupport::ScopedLocale eoLocale;
};

}  // namespace

// With Digits -2, values are rounded to two places and trailing zeros are dropped: 1234.567 gives
// "1.234,57" and 2.5 gives "2,5". Digits 0 cuts toward zero without grouping, so -2.7 gives "-2"
// and 8080.9 gives "8080". Digits 2 pads, so 5 gives "5,00". Out-of-range values saturate to the
// Int64 limits, and NaN gives "0".
TEST_F(NumberField, DisplayRule) {
    struct Case {
        qint64 digits;
        double value;
        QString shown;
    };
    const Case cases[] = {
        {-2, 1234.567, "1.234,57"}, {-2, 2.5, "2,5"},   {-2, 5, "5"},     {-2, 1000, "1.000"},
        {-2, -0.25, "-0,25"},       {0, 8080.9, "8080"}, {0, 25.9, "25"}, {0, -2.7, "-2"},
        {0, 12345, "12345"},        {2, 5, "5,00"},
        // Beyond the Int64 range the whole part saturates, as AlphaToInt reads a text.
        {0, 1e20, "9223372036854775807"}, {0, 9223372036854775808.0, "9223372036854775807"},
        {0, -1e20, "-9223372036854775808"}, {0, -9223372036854775808.0, "-9223372036854775808"},
        {0, std::numeric_limits<double>::infinity(), "9223372036854775807"},
        {0, std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        edtNumber field;
        field.Digits = c.digits;
        // Formatting and writing a float must give the same text.
        EXPECT_EQ(field.Data_Format_Trim(c.value), c.shown) << c.digits << " " << c.value;
        field.Data_AsFloat(c.value);
        EXPECT_EQ(field.text(), c.shown);
    }
}

TEST_F(NumberField, ChangeRuleFollowsTheDisplayText) {
    edtNumber field;
    field.setText("5");
    // Open runs before the handler is attached, so "5" is the baseline without a change being
    // counted.
    field.Open();
    int changes = 0;
    field.OnDataChanged = [&] { ++changes; };
    struct Step {
        QString text;
        int changes;
    };
    // A change is counted only when the formatted display changes. "5,001" and "5" both show 5. ""
    // and "abc" read as 0, so going from "0" to "abc" counts nothing. "1000" and "1.000" both show
    // "1.000".
    const Step steps[] = {
        {"5,001", 0},  // both show 5
        {"5,01", 1},   {"-", 1},  // the lone sign raises nothing
        {"-3", 2},     {"", 3},   // empty counts as 0
        {"0", 3},      {"abc", 3},  // no number reads 0
        {"1000", 4},   {"1.000", 4},
    };
    for (const Step& s : steps) {
        field.setText(s.text);
        EXPECT_EQ(changes, s.changes) << s.text.toStdString();
    }
    EXPECT_EQ(field.LastValue(), "1.000");
}

TEST_F(NumberField, OpeningAndLeavingReformat) {
    QWidget window;
    edtNumber empty(&window);
    edtNumber zero(&window);
    zero.EmptyAllowed = false;
    edtNumber value(&window);
    value.setText("1234,5");
    edtField other(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // When the window is shown, an empty field stays empty, EmptyAllowed false shows "0", and
    // "1234,5" gains grouping.
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(zero.text(), "0");
    EXPECT_EQ(value.text(), "1.234,5");
    // Integer reading cuts 1234,5 to 1234. Reading an empty field gives 0 without writing any
    // text.
    EXPECT_EQ(value.Data_AsInteger(), 1234);
    EXPECT_EQ(empty.Data_AsFloat(), 0);
    EXPECT_EQ(empty.text(), "");

    int lost = 0;
    value.OnLostFocus = [&] {
        ++lost;
        EXPECT_EQ(value.text(), "12");  // reformatted before the window hears of it
    };
    value.setFocus();
    // "12,000" shows as "12", and this happens before OnLostFocus runs.
    value.setText("12,000");
    other.setFocus();
    EXPECT_EQ(lost, 1);

    // Letters read 0 and are shown as 0.
    value.setText("Hallo");
    EXPECT_EQ(value.Data_AsFloat(), 0);
    EXPECT_EQ(value.text(), "0");
    EXPECT_TRUE(value.Data_Compare_Integer(0));
    // The comparison follows the display: 2,504 shows as 2,5, so it equals 2.5 but not 2.51.
    value.setText("2,504");
    EXPECT_TRUE(value.Data_Compare_Double(2.5));
    EXPECT_FALSE(value.Data_Compare_Double(2.51));
}

TEST_F(NumberField, UpAndDownStep) {
    QWidget window;
    edtNumber field(&window);
    window.show();
    field.Open();
    // The default step is 1. After StepValue 0.5, stepping goes 1 to 1,5, and three Downs go 1,
    // 0,5, 0. The caret ends after the one character.
    KeyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "1");  // an empty field steps from 0
    field.StepValue = 0.5f;
    KeyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "1,5");
    KeyClick(&field, Qt::Key_Down);
    KeyClick(&field, Qt::Key_Down);
    KeyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), "0");
    EXPECT_EQ(field.cursorPosition(), 1);

    field.Digits = 0;
    field.setText("2");
    // With Digits 0, 2 + 0.5 = 2.5 is shown cut to "2".
    KeyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "2");  // 2.5 shown cut

    field.setReadOnly(true);
    field.setText("7");
    // A read-only field ignores the arrow keys.
    KeyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "7");

    // The window's OnKeyDown sees the arrow key first.
    field.setReadOnly(false);
    QString seen;
    field.OnKeyDown = [&](const QString& key) {
        seen = key;
        return true;
    };
    // The handler gets a one-character key string for Down. It returns true, so no step is taken.
    KeyClick(&field, Qt::Key_Down);
    EXPECT_EQ(seen, QString(QChar(31)));
    EXPECT_EQ(field.text(), "7");
}

TEST_F(NumberField, ReadingKeepsTheSelection) {
    QWidget window;
    edtNumber field(&window);
    field.setText("1.234,5");
    window.show();
    // Reading the value leaves both the selection and the caret where they were.
    field.selectAll();
    EXPECT_EQ(field.Data_AsFloat(), 1234.5);
    EXPECT_EQ(field.selectedText(), "1.234,5");
    field.setCursorPosition(3);
    field.Data_AsInteger();
    EXPECT_EQ(field.cursorPosition(), 3);
}

TEST_F(NumberField, ReturnWalkHonoursEnterStop) {
    QWidget window;
    edtField first(&window);
    edtNumber passed(&window);
    passed.EnterStop = false;
    edtNumber stop(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    first.setFocus();
    // Return skips passed, whose EnterStop is false, and lands on stop.
    KeyClick(&first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &stop);
    // Tab stops at every number field.
    first.setFocus();
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &passed);
}
