// The combo box with completion: rows, completion while typing, key mapping,
// the change rule and the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "ui/lists/edtList.h"

namespace {

// Sends one key press per character with key code 0 and only the text, as typed characters reach
// the box's own key handling.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Item texts in list order, for comparing whole row lists.
QStringList Rows(const edtList& box) {
    QStringList rows;
    for (int i = 0; i < box.count(); ++i) rows.append(box.itemText(i));
    return rows;
}

}  // namespace

TEST(EditList, RowsAndDuplicates) {
    edtList box;
    box.Open();
    // With false, a row equal to an existing one without regard to case is not added, so "GUT" is
    // refused after "gut".
    box.AddItem(QStringLiteral("gut"), false);
    box.AddItem(QStringLiteral("GUT"), false);
    EXPECT_EQ(box.count(), 1);
    // With true, the duplicate is added anyway, and ListFind then answers the later row.
    box.AddItem(QStringLiteral("GUT"), true);
    EXPECT_EQ(box.ListFind(QStringLiteral("gut")), 1);                  // the later of two
    box.AddStrings({QStringLiteral("x"), QStringLiteral("x")}, false);  // compared with the old rows only
    EXPECT_EQ(box.count(), 4);
    // An empty source string adds no rows, not even one empty row.
    box.AddItems(QString(), QStringLiteral(";"), true);
    EXPECT_EQ(box.count(), 4);

    edtList split;
    // Empty parts between two separators become empty rows, as with the third row here.
    split.AddItems(QStringLiteral("a;b;;c"), QStringLiteral(";"), true);
    EXPECT_EQ(Rows(split), (QStringList{"a", "b", "", "c"}));
    split.SetText(QStringLiteral("abc"));
    // ClearItems removes the rows but keeps the typed text.
    split.ClearItems();
    EXPECT_EQ(split.currentText(), QStringLiteral("abc"));
    EXPECT_EQ(split.count(), 0);
    EXPECT_EQ(split.ListFind(QStringLiteral("a")), -1);
}

TEST(EditList, CompletionUsesTheWholeText) {
    edtList box;
    box.Open();
    box.AddStrings({QStringLiteral("Mathematik"), QStringLiteral("Musik")}, true);
    // "M" fits both rows, so nothing is completed.
    Type(&box, QStringLiteral("M"));
    EXPECT_EQ(box.currentText(), QStringLiteral("M"));  // two rows: typed as is
    Type(&box, QStringLiteral("a"));
    // "Ma" fits only "Mathematik": the text is completed, the added part is selected from position
    // 2, and the matching row becomes current.
    EXPECT_EQ(box.currentText(), QStringLiteral("Mathematik"));
    EXPECT_EQ(box.lineEdit()->selectionStart(), 2);
    EXPECT_EQ(box.lineEdit()->selectedText(), QStringLiteral("thematik"));
    EXPECT_EQ(box.currentIndex(), 0);

    edtList max;
    max.Open();
    max.AddStrings({QStringLiteral("Mat"), QStringLiteral("Maxtor")}, true);
    max.SetText(QStringLiteral("Max"));
    max.lineEdit()->setCursorPosition(2);
    // With the cursor inside "Max", typing "t" completes to "Maxtor" and not to "Mat", which the
    // text before the cursor plus "t" would fit.
    Type(&max, QStringLiteral("t"));
    EXPECT_EQ(max.currentText(), QStringLiteral("Maxtor"));
}

TEST(EditList, MapKey) {
    struct Case {
        QStringList rows;
        QString key;
        QString expected;
    };
    // Map_Key returns the text a typed key stands for. A key that fits no row comes back
    // unchanged, as "x" does; "2" picks the second Roman row, and "0" gives a single blank.
    const Case cases[] = {
        {{"sehr gut", "gut", "genügend"}, "g", "gut"},
        {{"sehr gut", "genügend"}, "g", "genügend"},
        {{"sehr gut"}, "g", "sehr gut"},
        {{"I", "II", "III"}, "2", "II"},
        {{"I", "II", "III"}, "0", " "},
        {{"I", "II", "III"}, "x", "x"},
        {{"unklar", "über"}, "u", "über"},
        {{"unklar", "über", "übrig"}, "u", "ü"},
        {{"unklar", "unsicher"}, "u", "unsicher"},
        {{"Ende ", "a  b"}, "x", "x"},
        {{"Übel", "unklar"}, "u", "Übel"},
    };
    // Each case builds a fresh box that is never opened, so rows never carry over; the trace names
    // the rows and the key in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.rows.join(QLatin1Char(',')) + QStringLiteral(" / ") + c.key).toStdString());
        edtList box;
        box.AddStrings(c.rows, true);
        EXPECT_EQ(box.Map_Key(c.key), c.expected);
    }
}

TEST(EditList, ChangeRuleIgnoresCase) {
    edtList box;
    box.Open();
    QList<QPair<bool, bool>> values;
    box.OnValueChanged = [&](bool fromList, bool fromText) { values.append({fromList, fromText}); };
    box.SetText(QStringLiteral("abc"));
    // "ABC" differs from "abc" only in case, so no second report is raised, and the tooltip keeps
    // "abc".
    box.SetText(QStringLiteral("ABC"));
    // The one report marks a change from the text and not from the list.
    EXPECT_EQ(values, (QList<QPair<bool, bool>>{{false, true}}));
    EXPECT_EQ(box.toolTip(), QStringLiteral("abc"));
    // A QChar(127) given to Text_Focus empties the text, while a letter replaces it.
    box.Text_Focus(QString(QChar(127)), false);
    EXPECT_EQ(box.currentText(), QString());
    box.Text_Focus(QStringLiteral("g"), false);
    EXPECT_EQ(box.currentText(), QStringLiteral("g"));
}

TEST(EditList, ContextMenu) {
    edtList box;
    box.Open();
    box.SetText(QStringLiteral("Ganzer Text"));
    QAction copy;
    copy.setObjectName(QStringLiteral("edit_copy"));
    // An action named "edit_copy" copies the whole text to the clipboard and reports the action as
    // handled.
    EXPECT_TRUE(box.ContextualMenu_Action(&copy));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ganzer Text"));
    QAction other;
    other.setObjectName(QStringLiteral("eigenes"));
    // An action with an unknown name is left to the caller (false).
    EXPECT_FALSE(box.ContextualMenu_Action(&other));

    // Even on a disabled box the menu is built: copy stays enabled, and the entry after the
    // separator is disabled.
    box.setEnabled(false);
    QMenu menu;
    ASSERT_TRUE(box.ContextualMenu_Construct(&menu));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->objectName(), QStringLiteral("edit_copy"));
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_FALSE(menu.actions()[2]->isEnabled());
}
