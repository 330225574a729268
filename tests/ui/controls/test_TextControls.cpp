// The rules all text controls share: plain-text paste and masked fields.
#include "ui/controls/edtField.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/edtNumber.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Only a press is sent, because the paste is triggered on the press.
void Paste(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
    QApplication::sendEvent(widget, &press);
}

// edtField and edtNumber are line edits; edtMemoBox is read as a QPlainTextEdit.
QString TextOf(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(widget)->toPlainText();
}

}  // namespace

TEST(TextControls, PasteByKeyboard) {
    QWidget window;
    edtField field(&window);
    edtNumber number(&window);
    edtMemoBox memo(&window);
    window.show();
    // Every control starts empty, and each check runs once per control type, labelled by class
    // name.
    for (QWidget* control : std::initializer_list<QWidget*>{&field, &number, &memo}) {
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus();

        // A picture on the clipboard stays there, and nothing is pasted.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QApplication::clipboard()->setImage(picture);
        Paste(control);
        // The image must still be on the clipboard, so pasting does not replace or clear it.
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
        EXPECT_EQ(TextOf(control), "");

        // Styled text arrives as its plain text and the clipboard keeps the text.
        auto* styled = new QMimeData;
        styled->setHtml("<b>42</b>");
        styled->setText("42");
        QApplication::clipboard()->setMimeData(styled);
        Paste(control);
        EXPECT_EQ(TextOf(control), "42");
        // After the paste the clipboard holds only the plain text: the HTML form is gone and "42"
        // remains.
        EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
        EXPECT_EQ(QApplication::clipboard()->text(), "42");
    }
}

TEST(TextControls, MaskedNumberFieldKeepsItsText) {
    QWidget window;
    edtNumber pin(&window);
    pin.setEchoMode(QLineEdit::Password);
    window.show();
    pin.setText("1234");
    QApplication::clipboard()->setText("vorher");
    // With password echo, Ctrl+C and Ctrl+X neither change the text nor replace the clipboard's
    // "vorher".
    for (int key : {Qt::Key_C, Qt::Key_X}) {
        pin.selectAll();
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(&pin, &press);
        EXPECT_EQ(pin.text(), "1234");
        EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    }
    QMenu menu;
    // The context menu of a masked field has no cut or copy item.
    ASSERT_TRUE(pin.ConstructContextualMenu(&menu));
    for (QAction* item : menu.actions()) {
        EXPECT_NE(item->objectName(), "edit_cut");
        EXPECT_NE(item->objectName(), "edit_copy");
    }
}

TEST(TextControls, TheSingleLineFieldDropsLineBreaksAndNulWhicheverWayTheyCome) {
    QWidget window;
    edtField field(&window);
    window.show();
    field.setFocus();
    QStringList seen;
    QObject::connect(&field, &QLineEdit::textChanged, [&seen](const QString& text) { seen << text; });

    // CR, LF and NUL are removed wherever they appear, so "a\r\nb", NUL, "c\n" becomes "abc".
    field.setText(QStringLiteral("a\r\nb") + QChar(QChar::Null) + QStringLiteral("c\n"));
    EXPECT_EQ(field.text(), "abc");

    // A keyboard paste in the middle: the caret stays behind what was pasted.
    field.setText("12");
    field.setCursorPosition(1);
    // Pasting "x\r\ny\n" at position 1 of "12" inserts only "xy". The caret goes to 3, just after
    // the inserted text.
    QApplication::clipboard()->setText("x\r\ny\n");
    Paste(&field);
    EXPECT_EQ(field.text(), "1xy2");
    EXPECT_EQ(field.cursorPosition(), 3);

    // A line break alone changes nothing, nor does Return.
    field.insert("\n");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&field, &enter);
    EXPECT_EQ(field.text(), "1xy2");

    // Nobody listening ever saw a line break.
    ASSERT_FALSE(seen.isEmpty());
    // The filtering happens before textChanged is emitted, so no listener receives a value with a
    // line break or NUL.
    for (const QString& text : seen) {
        EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                     text.contains(QChar(QChar::Null)))
            << text.toStdString();
    }
}
