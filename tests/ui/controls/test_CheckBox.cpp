// The check box and the radio button: framed captions, width fitting, the
// veto and report of a change, keys.
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/radRadioButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(widget, &release);
}

void Click(QWidget* widget) {
    const QPointF at(8, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

TEST(CheckBox, CaptionIsStoredWithOneBlankAtEachEnd) {
    struct Case {
        QString assigned, stored, read;
    };
    const Case cases[] = {
        {"Verbindung über Proxyserver herstellen", " Verbindung über Proxyserver herstellen ",
         "Verbindung über Proxyserver herstellen"},
        {" Verbindung über Proxyserver herstellen", " Verbindung über Proxyserver herstellen ",
         "Verbindung über Proxyserver herstellen"},
        {"Verbindung über Proxyserver herstellen ", " Verbindung über Proxyserver herstellen ",
         "Verbindung über Proxyserver herstellen"},
        {"", " ", ""},
        {"  zwei  innen ", "  zwei  innen ", " zwei  innen"},
    };
    chkCheckBox box;
    radRadioButton radio;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assigned.toStdString());
        box.Caption(c.assigned);
        EXPECT_EQ(box.text(), c.stored);
        EXPECT_EQ(box.Caption(), c.read);
        radio.Text(c.assigned);
        EXPECT_EQ(radio.text(), c.stored);
        EXPECT_EQ(radio.Text(), c.read);
    }
    // Only both blanks together are cut when reading.
    box.setText(" links");
    EXPECT_EQ(box.Caption(), " links");
    // A caption that differs only in letter case is the same caption.
    box.Caption("Gross");
    box.Caption("GROSS");
    EXPECT_EQ(box.Caption(), "Gross");
}

TEST(CheckBox, WidthFollowsTheCaptionWithinTheLaidOutWidth) {
    QWidget window;
    window.resize(600, 200);
    chkCheckBox shortBox("Kurz", &window);
    shortBox.setGeometry(10, 10, 300, 20);
    chkCheckBox longBox(QString(80, QLatin1Char('W')), &window);
    longBox.setGeometry(10, 40, 150, 20);
    window.show();
    EXPECT_LT(shortBox.width(), 300);
    EXPECT_EQ(shortBox.height(), 18);
    EXPECT_EQ(shortBox.MaxWidth(), 300);
    EXPECT_EQ(longBox.width(), 150);

    // The same caption leaves a fitted box alone; Bold refits only on a change.
    const int fitted = shortBox.width();
    shortBox.resize(200, 18);
    shortBox.Caption("Kurz");
    EXPECT_EQ(shortBox.width(), 200);
    shortBox.Bold(false);
    EXPECT_EQ(shortBox.width(), 200);
    shortBox.Bold(true);
    EXPECT_GE(shortBox.width(), fitted);
    EXPECT_LT(shortBox.width(), 200);

    shortBox.MaxWidth(0);
    shortBox.MaxWidth(-5);
    EXPECT_EQ(shortBox.MaxWidth(), 300);

    shortBox.setEnabled(false);
    EXPECT_FALSE(shortBox.Writeable());
    shortBox.setEnabled(true);
    EXPECT_TRUE(shortBox.Writeable());
    shortBox.hide();
    EXPECT_FALSE(shortBox.Writeable());
}

TEST(CheckBox, OnChangeFollowsTheValue) {
    chkCheckBox box;
    int changes = 0;
    box.OnChange = [&] { ++changes; };
    box.setChecked(true);
    EXPECT_EQ(changes, 1);
    box.setChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(box.LastValue());
    box.setChecked(false);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(box.LastValue());
}

TEST(CheckBox, RefusingOnCanChangeKeepsTheValue) {
    QWidget window;
    chkCheckBox box("Dienst einschalten", &window);
    box.setGeometry(10, 10, 200, 20);
    window.show();
    int changes = 0, toggles = 0;
    std::vector<std::pair<bool, bool>> asked;
    box.OnChange = [&] { ++changes; };
    box.OnCanChange = [&](bool last, bool shown, bool& allow) {
        asked.emplace_back(last, shown);
        allow = false;
    };
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++toggles; });

    Click(&box);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(false, false));  // asked at the press, before the change

    // A change from code or the keyboard is undone; the platform's signal sees
    // the change and the return, the window hears nothing.
    asked.clear();
    box.setChecked(true);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(toggles, 2);
    KeyClick(&box, Qt::Key_Space);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(asked.front(), std::make_pair(false, true));

    // Accepting again: a click changes and reports once.
    box.OnCanChange = [](bool, bool, bool&) {};
    Click(&box);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(changes, 1);
}

TEST(CheckBox, ChangeWhileReportingAndFailingHandler) {
    chkCheckBox box;
    int changes = 0;
    box.OnChange = [&] {
        ++changes;
        EXPECT_TRUE(box.DoChange());
        box.setChecked(false);  // a change during the report is set back to the accepted value
    };
    box.setChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(box.DoChange());
    EXPECT_EQ(box.LastValue(), box.isChecked());

    // A throwing OnChange still commits the value and leaves the reporting state.
    chkCheckBox failing;
    failing.OnChange = [] { throw std::runtime_error("Fehler"); };
    EXPECT_THROW(failing.setChecked(true), std::runtime_error);
    EXPECT_FALSE(failing.DoChange());
    EXPECT_TRUE(failing.LastValue());
    failing.OnChange = [&] { ++changes; };
    failing.setChecked(false);
    EXPECT_EQ(changes, 2);
}

TEST(RadioButton, KeysAndAction) {
    QWidget window;
    radRadioButton first("Import", &window);
    radRadioButton second("Export", &window);
    edtField field(&window);
    chkCheckBox box("Schalter", &window);
    window.show();
    QApplication::setActiveWindow(&window);

    int actions = 0;
    second.Action = [&] { ++actions; };
    second.setChecked(true);
    first.setChecked(true);  // second loses the choice: no Action for it
    EXPECT_EQ(actions, 1);

    int endOfLine = 0;
    first.OnKeyEndOfLine = [&](const QString& key) {
        ++endOfLine;
        return key == QLatin1String("\r");
    };
    first.setFocus();
    KeyClick(&first, Qt::Key_Return);
    EXPECT_EQ(endOfLine, 1);
    EXPECT_EQ(QApplication::focusWidget(), &first);

    // Tab moves on along the chain (past the other radio button to the field);
    // a window answering OnKeyDown keeps the key.
    first.OnKeyDown = [](const QString& key) { return key == QLatin1String("\t"); };
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &first);
    first.OnKeyDown = nullptr;
    KeyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &field);

    box.setFocus();
    KeyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &field);
    EXPECT_EQ(first.GetNextFocusControl(), nullptr);
    EXPECT_FALSE(first.EnterStop);
    EXPECT_FALSE(box.EnterStop);
}
