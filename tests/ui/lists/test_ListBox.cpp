// The keyed list box: keys as text, separators, the selection-change rule,
// re-selection after a refill, selection defaults, filling, type-ahead, the
// deferred double-click, the cell click and the drawing of a disabled list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <memory>

#include "system/FolderItem.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/modColors.h"

namespace {

// Shown captions of rows 0 to Data_Count()-1.
QStringList Captions(const lstListBox& list) {
    QStringList captions;
    for (qint64 i = 0; i < list.Data_Count(); ++i) captions.append(list.Data_Caption(i));
    return captions;
}

// "-" adds a separator; every other caption is added with its lower-case form as key, so "B" has
// key "b".
void Fill(lstListBox& list, const QStringList& captions) {
    for (const QString& caption : captions)
        if (caption == QLatin1String("-"))
            list.Data_AddSeparator(-1, false);
        else
            list.Data_Add(caption, caption.toLower(), -1, false);
}

// Sends only a key press, straight to the widget, without a release.
void KeyClick(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Pumps events in 20 ms slices until done() holds or ms runs out, then answers done() once more so
// that a late success still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Counts the calls of OnKeyChanged and OnChangeItem for the selection tests.
struct ListFixture : ::testing::Test {
    lstListBox list;
    int keyChanged = 0;
    int changeItem = 0;
    void SetUp() override {
        list.OnKeyChanged = [this] { ++keyChanged; };
        list.OnChangeItem = [this] { ++changeItem; };
    }
};

}  // namespace

TEST_F(ListFixture, KeysAreTextAndSeparatorsHaveNone) {
    list.Data_Add(QStringLiteral("Fünf"), 5);
    list.Data_AddSeparator(-1, false);
    list.Data_Add(QStringLiteral("Ohne"), Variant());
    // Keys are stored as text: the number 5 becomes "5", yet Data_PosOfKey(5) still finds row 0.
    EXPECT_EQ(list.Data_Key(0).Kind(), Variant::TypeText);
    EXPECT_EQ(list.Data_Key(0).StringValue(), QStringLiteral("5"));
    EXPECT_EQ(list.Data_PosOfKey(5), 0);
    EXPECT_EQ(list.Data_PosOfKey(QString()), -1);
    // A row added with a nil key, a separator and row -1 all give a nil key; -1 also gives an
    // empty caption, while a row past the end throws.
    EXPECT_TRUE(list.Data_Key(2).IsNil());
    const VariantList keys = list.Data_Keys();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_TRUE(keys[1].IsNil());
    EXPECT_TRUE(list.Data_Key(-1).IsNil());
    EXPECT_EQ(list.Data_Caption(-1), QString());
    EXPECT_THROW(list.Data_Caption(3), std::exception);
}

TEST_F(ListFixture, SelectionRuleReportsChangedKeysAndLeavesSeparators) {
    Fill(list, {"A", "A2", "-", "B", "-"});
    // Rows 0 and 1 now share key "a", so moving between them reports no key change.
    list.Data_Key(1, QStringLiteral("a"));  // two rows of one key
    list.Sel_Pos(0);
    EXPECT_EQ(keyChanged, 1);
    list.Sel_Pos(1);
    EXPECT_EQ(keyChanged, 1);  // same key: nothing

    // Selecting a separator that has a row after it moves the selection on to that row (3, key
    // "b").
    list.Sel_Pos(2);  // a separator with a row after it
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_EQ(list.Last_Key, Variant(QStringLiteral("b")));
    EXPECT_GE(keyChanged, 2);

    keyChanged = changeItem = 0;
    list.Sel_Pos(4);  // the last separator stays selected, only OnChangeItem
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_EQ(keyChanged, 0);
    EXPECT_EQ(changeItem, 1);

    // Two rows without a key follow the last separator.
    list.Data_Add(QStringLiteral("N1"), Variant());
    list.Data_Add(QStringLiteral("N2"), Variant());
    keyChanged = 0;
    list.Sel_Pos(5);
    list.Sel_Pos(6);
    EXPECT_EQ(keyChanged, 2);  // rows without key report every time
}

// After a refill, the row with the remembered key is selected without a new report.
TEST_F(ListFixture, RefillSelectsLastKeyWithoutReport) {
    Fill(list, {"W", "X", "Y"});
    list.Sel_Key(QStringLiteral("x"), 0);
    ASSERT_EQ(keyChanged, 1);
    // Data_Clear(false) keeps Last_Key, which the refill uses.
    list.Data_Clear(false);
    EXPECT_EQ(list.Last_Key, Variant(QStringLiteral("x")));
    Fill(list, {"W", "X", "Y"});
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(keyChanged, 1);
}

// Each case starts from a fresh list A, B, C with row 0 selected. For Sel_Key and Sel_Caption, the
// second argument decides what happens when nothing is found: -9 selects the last row, -1 clears
// the selection, and 3, past the end of three rows, keeps row 0.
TEST_F(ListFixture, SelectionDefaults) {
    struct Case {
        const char* name;
        std::function<void(lstListBox&)> call;
        qint64 expected;
    };
    const Case cases[] = {
        {"missing key, -9: last row", [](lstListBox& l) { l.Sel_Key(QStringLiteral("z"), -9); }, 2},
        {"missing key, -1: cleared", [](lstListBox& l) { l.Sel_Key(QStringLiteral("z"), -1); }, -1},
        {"missing key, 3 of 3: unchanged", [](lstListBox& l) { l.Sel_Key(QStringLiteral("z"), 3); }, 0},
        {"missing caption, -1: cleared", [](lstListBox& l) { l.Sel_Caption(QStringLiteral("zz"), -1); }, -1},
        {"Sel_Next wraps", [](lstListBox& l) { l.Sel_Last(), l.Sel_Next(); }, 0},
        {"Sel_Pos past the end: last", [](lstListBox& l) { l.Sel_Pos(9); }, 2},
        {"restore without stored key: row 0", [](lstListBox& l) { l.Sel_Last(), l.Sel_Restore(Variant()); }, 0},
        {"restore the stored key",
         [](lstListBox& l) { l.Sel_Last(), l.Sel_Store(), l.Sel_First(), l.Sel_Restore(Variant()); }, 2},
        {"delete the selected last row", [](lstListBox& l) { l.Sel_Last(), l.Data_Delete(2); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lstListBox l;
        Fill(l, {"A", "B", "C"});
        l.Sel_Pos(0);
        c.call(l);
        EXPECT_EQ(l.SelectedIndex(), c.expected);
    }
    // On an empty list neither the -9 default nor a restore selects anything.
    lstListBox empty;
    empty.Sel_Key(QStringLiteral("z"), -9);
    empty.Sel_Restore(Variant());
    EXPECT_EQ(empty.SelectedIndex(), -1);
}

TEST_F(ListFixture, AddingRows) {
    Fill(list, {"A", "B"});
    // A key that is not in the list is appended after a separator as "Unbekannt (17)" and
    // selected.
    list.Sel_KeyAdding(17, QString(), true);
    EXPECT_EQ(Captions(list), (QStringList{"A", "B", "-", "Unbekannt (17)"}));
    EXPECT_EQ(list.SelectedIndex(), 3);

    lstListBox items;
    // Items are split at "|", and each item at ";" into key and caption; "b" without ";" gives
    // caption "b", and the trailing empty item is skipped.
    items.Data_AddItems(QStringLiteral("a;A|b|"), QStringLiteral("|"), QStringLiteral(";"));
    EXPECT_EQ(Captions(items), (QStringList{"A", "b"}));
    EXPECT_EQ(items.Data_Key(0), Variant(QStringLiteral("a")));
    items.Data_AddItems(QString(), QStringLiteral("|"), QStringLiteral(";"));
    EXPECT_EQ(items.Data_Count(), 2);

    lstListBox trimmed;
    Fill(trimmed, {"-", "-", "A", "-", "-", "B", "-"});
    // Only leading and trailing separators are removed; the pair between A and B stays.
    trimmed.Data_TrimSeparators();
    EXPECT_EQ(Captions(trimmed), (QStringList{"A", "-", "-", "B"}));

    lstListBox unique;
    unique.Data_Add(QStringLiteral("a"), 1);
    unique.Data_RowBold(1, true);
    // With the unique flag, a caption that differs only in case leaves the row as it was, its bold
    // mark included.
    unique.Data_Add(QStringLiteral("A"), 1, -1, true);  // case only: unchanged
    EXPECT_EQ(Captions(unique), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(unique.Data_RowBold(1));
    unique.Sel_Pos(0);
    // Renaming the selected row keeps its selection and its key "1".
    unique.Data_Caption(0, QStringLiteral("A"));
    EXPECT_EQ(Captions(unique), QStringList{QStringLiteral("A")});
    EXPECT_EQ(unique.SelectedIndex(), 0);
    EXPECT_EQ(unique.Data_Key(0), Variant(QStringLiteral("1")));
    EXPECT_FALSE(unique.Data_RowItalic(QStringLiteral("fehlt")));

    lstListBox strings;
    // With false, "alpha" is dropped as a duplicate of "Alpha" without regard to case.
    strings.Data_AddStrings({"Alpha", "alpha", "Beta"}, false);
    EXPECT_EQ(Captions(strings), (QStringList{"Alpha", "Beta"}));
}

TEST_F(ListFixture, CopiesFromPopupAndListBox) {
    lstPopup popup;
    popup.Data_Add(QStringLiteral("Eins"), 1);
    popup.Data_AddSeparator(-1, false);
    popup.Data_Add(QStringLiteral("Zwei"), 2);
    // Rows and separators are copied in order, and the numeric keys arrive as text.
    list.Data_AddFromPopupList(&popup, true);
    EXPECT_EQ(Captions(list), (QStringList{"Eins", "-", "Zwei"}));
    EXPECT_EQ(list.Data_Key(2), Variant(QStringLiteral("2")));

    lstListBox target;
    list.Sel_Pos(2);
    list.Data_RowItalic(2, true);
    // With true, the selected row is moved: the target gets "Zwei" with its italic mark, and the
    // source loses it.
    target.Data_AddFromListBox(&list, true);
    EXPECT_EQ(Captions(target), QStringList{QStringLiteral("Zwei")});
    EXPECT_TRUE(target.Data_RowItalic(2));
    EXPECT_EQ(Captions(list), (QStringList{"Eins", "-"}));
}

TEST_F(ListFixture, FilesWithCleanCaptions) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Schueler_Export.ini", "Steuer.ini", "notiz.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("Ordner"));
    const FolderItem folder(dir.path());

    // With "*.ini" and true, captions lose the extension, "_" becomes a space and "ue" is shown as
    // "ü". The key is the absolute path.
    list.Data_AddFiles(folder, QStringLiteral("*.ini"), true);
    EXPECT_EQ(Captions(list), (QStringList{QStringLiteral("Schüler Export"), QStringLiteral("Steuer")}));
    EXPECT_EQ(list.Data_Key(0).StringValue(),
              FolderItem::AbsolutePathFromNative(dir.filePath(QStringLiteral("Schueler_Export.ini"))));

    lstListBox all;
    // Here every entry is listed under its full name, the folder "Ordner" included.
    all.Data_AddFiles(folder, QStringLiteral("ohnepunkt"), false);
    EXPECT_EQ(Captions(all), (QStringList{"Ordner", "Schueler_Export.ini", "Steuer.ini", "notiz.txt"}));
    // A folder that does not exist adds nothing.
    all.Data_AddFiles(FolderItem(dir.filePath(QStringLiteral("fehlt"))), QString(), false);
    EXPECT_EQ(all.Data_Count(), 4);
}

TEST_F(ListFixture, TypeAheadThenOnKeyDownThenTab) {
    Fill(list, {"Bern", "Basel", "Chur"});
    list.Sel_Pos(0);
    QStringList seen;
    list.OnKeyDown = [&](const QString& key) {
        seen.append(key + QString::number(list.SelectedIndex()));
        return false;
    };
    // Type-ahead goes from "Bern" to the next row starting with "b"; a second "b" wraps back to
    // "Bern".
    KeyClick(&list, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(list.SelectedIndex(), 1);
    KeyClick(&list, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_EQ(seen, (QStringList{"b1", "b0"}));  // raised after the type-ahead

    int tabs = 0;
    // Tab reaches OnKeyDown as "\t".
    list.OnKeyDown = [&](const QString& key) { return key == QLatin1String("\t") && ++tabs; };
    KeyClick(&list, Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
}

TEST_F(ListFixture, DoubleClickIsDeferredAndDroppedWithTheList) {
    auto owned = std::make_unique<lstListBox>();
    int clicks = 0;
    owned->DoubleClick = [&] { ++clicks; };
    // Event_DoubleClick only queues the call, so DoubleClick runs once events are processed.
    owned->Event_DoubleClick();
    EXPECT_EQ(clicks, 0);  // not yet: after the platform's handling
    EXPECT_TRUE(WaitFor([&] { return clicks == 1; }));

    owned->Event_DoubleClick();
    // Destroying the list while the call is queued drops it; the 30 ms loop gives a surviving call
    // time to run.
    owned.reset();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 30) QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListFixture, HandledCellClickKeepsTheSelection) {
    list.resize(200, 100);
    list.show();
    Fill(list, {"A", "B"});
    list.Sel_Pos(0);
    qint64 clickedRow = -1;
    // Returning true for column 0 marks the click as handled, so the list does not move its
    // selection to the clicked row.
    list.CellClick = [&](qint64 row, qint64 column, qint64, qint64) {
        clickedRow = row;
        return column == 0;
    };
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, second, list.viewport()->mapToGlobal(second), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    EXPECT_EQ(clickedRow, 1);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST_F(ListFixture, DisabledListPaintsTheWindowBackground) {
    list.resize(120, 80);
    Fill(list, {"A", "B"});
    list.Sel_Pos(1);
    list.setEnabled(false);
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const QColor background = modColors::ToQColor(modColors::Color_Background());
    // The selected row of a disabled list is drawn in the background colour at 120 percent, while
    // the other rows and the empty area below them use the plain background.
    const QColor darker = modColors::ToQColor(modColors::Color_PercentOfColor(modColors::Color_Background(), 120));
    const int rowHeight = list.rowHeight(0);
    EXPECT_EQ(image.pixelColor(100, rowHeight / 2 - 6), background);          // row 0
    EXPECT_EQ(image.pixelColor(100, rowHeight + rowHeight / 2 - 6), darker);  // the selected row
    EXPECT_EQ(image.pixelColor(100, image.height() - 3), background);         // below the last row
}
