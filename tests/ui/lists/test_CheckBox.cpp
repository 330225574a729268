// The keyed check list: columns, row kinds, check marks and their events,
// bulk ticking, the selection rule, keys, the cell click and the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "ui/lists/lstCheckBox.h"

namespace {

// Collects every row's caption in row order, so one expectation can compare the whole list at
// once.
QStringList Captions(const lstCheckBox& list) {
    QStringList captions;
    for (qint64 i = 0; i < list.Data_Count(); ++i) captions.append(list.Data_Caption(i));
    return captions;
}

// Collects every row's tick state in row order, separators and group rows included, so each
// position matches a row index.
QList<bool> Checks(const lstCheckBox& list) {
    QList<bool> checks;
    for (qint64 i = 0; i < list.Data_Count(); ++i) checks.append(list.Data_Check(i));
    return checks;
}

// Finds a menu action by its object name, not its shown text, and returns null when no action has
// that name.
QAction* Item(QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Fixture that records each OnCheckChanged call as a (row, value) pair and counts OnKeyChanged
// calls, so each test can check how many events a change raised.
struct CheckFixture : ::testing::Test {
    lstCheckBox list;
    QList<QPair<qint64, bool>> changes;
    int keyChanged = 0;
    // The handlers are set before any row is added, so ticks made while rows are being added are
    // recorded too.
    void SetUp() override {
        list.OnCheckChanged = [this](qint64 row, bool value) { changes.append({row, value}); };
        list.OnKeyChanged = [this] { ++keyChanged; };
    }
    // Runs a context-menu command without building the menu: a bare action carrying only the
    // object name goes to ContextualMenu_Action, and its answer is returned. The tests below
    // expect false on a disabled list and true even for an unknown name.
    bool Run(const QString& name) {
        QAction action;
        action.setObjectName(name);
        return list.ContextualMenu_Action(&action);
    }
};

}  // namespace

// Open lays out three columns: a 20-pixel box column, the caption taking the rest, and a hidden
// zero-width key column.
TEST_F(CheckFixture, ColumnsRowKindsAndKeys) {
    list.Open();
    EXPECT_EQ(list.ColumnWidths(), QStringLiteral("20, 100%, 0"));
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_TRUE(list.isColumnHidden(2));
    // The separator caption is 60 em dashes (U+2014).
    EXPECT_EQ(lstCheckBox::SeparatorLine(), QString(60, QChar(0x2014)));

    // Rows after this block: 0 a normal row with integer key 12, 1 a group row, 2 a separator, 3 a
    // row with a nil key.
    list.Data_Add(QStringLiteral("Zwölf"), 12);
    list.Data_AddGruppe(QStringLiteral("Gruppe"), QStringLiteral("g"));
    list.Data_AddSeparator();
    list.Data_Add(QStringLiteral("Ohne"), Variant());
    EXPECT_TRUE(list.HasCheckBox(0));
    EXPECT_FALSE(list.HasCheckBox(1));
    // A group row is tagged 99 in both its box cell and its caption cell, is looked up as bold by
    // its key, and has no check box.
    EXPECT_EQ(list.CellTag(1, 0), 99);
    EXPECT_EQ(list.CellTag(1, 1), 99);
    EXPECT_TRUE(list.Data_RowBold(QStringLiteral("g")));
    EXPECT_FALSE(list.HasCheckBox(2));
    EXPECT_TRUE(list.Data_IsSeparator(2));
    // The integer key 12 reads back as the string "12", and lookup by that string finds row 0. A
    // nil key matches no row, even though row 3 has one.
    EXPECT_EQ(list.Data_Key(0), Variant(QStringLiteral("12")));
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("12")), 0);
    EXPECT_EQ(list.Data_PosOfKey(Variant()), -1);
    EXPECT_TRUE(list.Data_Key(3).IsNil());
    // Row -1 stands for no row and reads as unticked, while a row past the end throws.
    EXPECT_FALSE(list.Data_Check(-1));
    EXPECT_THROW(list.Data_Check(4), std::exception);
}

TEST_F(CheckFixture, CheckMarksRaiseOncePerChange) {
    list.Data_Add(QStringLiteral("A"), QStringLiteral("a"), true);
    list.Data_Add(QStringLiteral("B"), QStringLiteral("b"), false);
    // Adding A ticked raises one event. Adding B unticked raises none because unticked is where a
    // new row starts.
    EXPECT_EQ(changes, (QList<QPair<qint64, bool>>{{0, true}}));
    list.Data_Check(0, true);  // the same value: nothing
    list.Data_Check(-1, false);
    EXPECT_EQ(changes.size(), 1);

    // With the unique flag (last argument true), adding key "a" again with a caption that differs
    // only in case keeps the row and its tick. A different caption ("Neu") replaces the row in
    // place, unticked, and raises no event.
    list.Data_Add(QStringLiteral("a"), QStringLiteral("a"), false, -1, true);  // same caption: kept, ticked
    EXPECT_TRUE(list.Data_Check(0));
    list.Data_Add(QStringLiteral("Neu"), QStringLiteral("a"), true, -1, true);  // made anew unticked, quietly
    EXPECT_EQ(Captions(list), (QStringList{"Neu", "B"}));
    EXPECT_FALSE(list.Data_Check(0));
    EXPECT_EQ(changes.size(), 1);

    list.Data_Check(1, true);
    changes.clear();
    // A caption change that differs only in case re-creates the row and raises the tick event
    // again for the tick it keeps. Setting the same caption a second time raises nothing.
    list.Data_Caption(1, QStringLiteral("b"));  // other case: re-created, ticked again
    EXPECT_EQ(changes, (QList<QPair<qint64, bool>>{{1, true}}));
    list.Data_Caption(1, QStringLiteral("b"));
    EXPECT_EQ(changes.size(), 1);
}

// Replacing a group row through the unique flag must give the new row the group traits again: no
// box, tag 99, bold.
TEST_F(CheckFixture, UniqueGroupReplacementIsAGroupRowAgain) {
    list.Data_AddGruppe(QStringLiteral("Alt"), QStringLiteral("g"));
    list.Data_AddGruppe(QStringLiteral("Neu"), QStringLiteral("g"), -1, true);
    ASSERT_EQ(list.Data_Count(), 1);
    EXPECT_EQ(list.Data_Caption(0), QStringLiteral("Neu"));
    EXPECT_FALSE(list.HasCheckBox(0));
    EXPECT_EQ(list.CellTag(0, 1), 99);
    EXPECT_TRUE(list.Data_RowBold(QStringLiteral("g")));
}

// Rows: 0 a normal row, 1 a separator, 2 a group row.
TEST_F(CheckFixture, BulkTicking) {
    list.Data_Add(QStringLiteral("A"), 1);
    list.Data_AddSeparator();
    list.Data_AddGruppe(QStringLiteral("G"), QStringLiteral("g"));
    QStringList calls;
    list.OnCheckAll_Begin = [&](bool v) { calls.append(v ? "begin+" : "begin-"); };
    list.OnCheckAll_End = [&](bool v) { calls.append(v ? "end+" : "end-"); };
    // Ticking all skips the separator but ticks the group row, so two of three rows count as
    // checked. The begin and end hooks each run once, with the value being set.
    list.Data_Check_All(true);
    EXPECT_EQ(Checks(list), (QList<bool>{true, false, true}));
    EXPECT_EQ(list.Data_Count_Checked(), list.Data_Count() - 1);
    EXPECT_EQ(list.Data_Keys_Checked(), (VariantList{QStringLiteral("1"), QStringLiteral("g")}));
    EXPECT_EQ(calls, (QStringList{"begin+", "end+"}));
    changes.clear();
    // Inverting flips both tickable rows, raising two events, and calls neither bulk hook, so the
    // call list stays at two.
    list.Data_Check_Invert();
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(calls.size(), 2);

    lstCheckBox ids;
    // Data_Check_IDs adds a row captioned "Unbekannt n" for each ID it cannot find; from {4, 9, 7}
    // the new rows come out as 9 then 4. Unticking an ID that is not present (5) adds no row.
    ids.Data_Add(QStringLiteral("Sieben"), 7);
    ids.Data_Check_IDs({4, 9, 7}, true);
    EXPECT_EQ(Captions(ids), (QStringList{"Sieben", "Unbekannt 9", "Unbekannt 4"}));
    EXPECT_EQ(Checks(ids), (QList<bool>{true, true, true}));
    EXPECT_EQ(ids.Data_KeysAsInteger_Checked(), (QList<qint64>{7, 9, 4}));
    EXPECT_EQ(ids.Data_KeysAsItems_Checked(QStringLiteral(",")), QStringLiteral("7,9,4"));
    ids.Data_Check_IDs({5}, false);
    EXPECT_EQ(ids.Data_Count(), 3);

    lstCheckBox keys;
    keys.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    // Data_Check_Items ticks by caption and passes over the unknown caption "x". Data_Check_Keys
    // adds a row for the missing key "neu", captioned with the key, and ticks it.
    keys.Data_Check_Items({QStringLiteral("A"), QStringLiteral("x")});
    keys.Data_Check_Keys({QStringLiteral("neu")}, true);
    EXPECT_EQ(Captions(keys), (QStringList{"A", "neu"}));
    EXPECT_EQ(Checks(keys), (QList<bool>{true, true}));
    EXPECT_EQ(keys.Data_KeysAsItems_Checked(QStringLiteral(",")), QStringLiteral("a,neu"));
}

// Rows: 0 A, 1 and 2 separators, 3 B. The first selection raises OnKeyChanged once.
TEST_F(CheckFixture, SelectionRuleAndRefill) {
    list.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    list.Data_AddSeparator();
    list.Data_AddSeparator();
    list.Data_Add(QStringLiteral("B"), QStringLiteral("b"));
    list.Sel_Pos(0);
    ASSERT_EQ(keyChanged, 1);
    // Sel_Pos(1) does not stop on a separator; the selection lands on row 3, and Last_Key follows
    // it to "b".
    list.Sel_Pos(1);  // past both separators onto B
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_EQ(list.Last_Key, Variant(QStringLiteral("b")));

    keyChanged = 0;
    // After Data_Clear(false) and a refill, the selection is on row 1, the row keyed "b" like
    // Last_Key, and OnKeyChanged is not raised for it.
    list.Data_Clear(false);
    list.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    list.Data_Add(QStringLiteral("B"), QStringLiteral("b"));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(keyChanged, 0);

    // An unknown key with -1 leaves no row selected. Sel_Restore with a nil key then selects row
    // 0.
    list.Sel_Key(QStringLiteral("z"), -1);
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Sel_Restore(Variant());
    EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST_F(CheckFixture, SpaceTicksTheSelectedRowTabMovesOn) {
    list.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    list.Data_AddGruppe(QStringLiteral("G"), QStringLiteral("g"));
    QStringList keys;
    // The comma expression records the key text and returns true, marking the key as handled by
    // the window.
    list.OnKeyDown = [&](const QString& key) { return keys.append(key), true; };
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Space with no selected row is passed on to OnKeyDown. With a selection it flips the tick, a
    // group row's tick too, and is not passed on.
    QApplication::sendEvent(&list, &space);  // no selection: to OnKeyDown
    EXPECT_EQ(keys, QStringList{QStringLiteral(" ")});
    list.Sel_Pos(1);
    QApplication::sendEvent(&list, &space);  // a group row flips as well
    EXPECT_TRUE(list.Data_Check(1));
    EXPECT_EQ(changes.last(), (QPair<qint64, bool>{1, true}));
    EXPECT_EQ(keys.size(), 1);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab also reaches OnKeyDown as "\t"; because the handler returns true, focus stays put.
    QApplication::sendEvent(&list, &tab);
    EXPECT_EQ(keys.last(), QStringLiteral("\t"));  // handled by the window: no focus move
}

TEST_F(CheckFixture, HandledCellClickKeepsTheBoxUnticked) {
    list.resize(200, 100);
    list.show();
    list.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    // Clicks at the centre of row 0's box-column cell; the list is shown and sized so that the
    // cell has a real rectangle.
    const QRect box = list.visualRect(list.model()->index(0, 0));
    const QPoint at = box.center();
    auto click = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press carries LeftButton in its held buttons, and the release carries none, as a
            // real click does.
            QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &event);
        }
    };
    bool handled = true;
    // While CellClick returns true, the click leaves the box unticked and raises no event. Once it
    // returns false, the same click ticks the box.
    list.CellClick = [&](qint64, qint64, qint64, qint64) { return handled; };
    click();
    EXPECT_FALSE(list.Data_Check(0));
    EXPECT_TRUE(changes.isEmpty());

    handled = false;
    click();
    EXPECT_TRUE(list.Data_Check(0));
    EXPECT_EQ(changes, (QList<QPair<qint64, bool>>{{0, true}}));
}

TEST_F(CheckFixture, MenuStatesAndInfoLine) {
    {
        // An empty list: the four tick commands are disabled, the three copy commands are enabled,
        // and there are eight actions with no information line.
        QMenu menu;
        ASSERT_TRUE(list.ContextualMenu_Construct(&menu));
        for (const char* name : {"popCheckAll", "popCheckNone", "popCheckInvert", "popCheckSel"})
            EXPECT_FALSE(Item(menu, QString::fromLatin1(name))->isEnabled()) << name;
        for (const char* name : {"popCopyAllEntries", "popCopyCheckedEntries", "popCopyCurrentEntry"})
            EXPECT_TRUE(Item(menu, QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(menu.actions().size(), 8);  // no information line
    }
    // Twelve rows with the first three ticked; the menu ends in a disabled line counting ticked
    // against all entries.
    for (int i = 0; i < 12; ++i) list.Data_Add(QStringLiteral("Zeile %1").arg(i), i, i < 3);
    QMenu menu;
    list.ContextualMenu_Construct(&menu);
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("3 von 12 Einträge ausgewählt."));
    EXPECT_FALSE(menu.actions().last()->isEnabled());

    // A disabled list builds no menu and refuses commands.
    list.setEnabled(false);
    QMenu none;
    EXPECT_FALSE(list.ContextualMenu_Construct(&none));
    EXPECT_FALSE(Run(QStringLiteral("popCheckAll")));
}

TEST_F(CheckFixture, ClipboardTicksAndCopies) {
    list.Data_Add(QStringLiteral("5a"), 1);
    list.Data_Add(QStringLiteral("5b"), 2);
    list.Data_Add(QStringLiteral("6a"), 3);
    list.Data_Check(2, true);
    struct Case {
        QString clipboard;
        QList<bool> expected;
    };
    // popCheckSel ticks the rows whose caption matches a clipboard line. "5A" matches "5a"
    // regardless of case, while a trailing space or a carriage return keeps a line from matching,
    // and a missing caption ticks nothing.
    const Case cases[] = {
        {QStringLiteral("5A\n"), {true, false, true}},
        {QStringLiteral("5a \n"), {false, false, true}},
        {QStringLiteral("5a\r\n5b\r"), {false, false, true}},
        {QStringLiteral("fehlt"), {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        // Rows 0 and 1 are reset for each case; row 2 stays ticked to show that popCheckSel leaves
        // ticked rows alone when the clipboard does not name them.
        list.Data_Check(0, false);
        list.Data_Check(1, false);
        QApplication::clipboard()->setText(c.clipboard);
        EXPECT_TRUE(Run(QStringLiteral("popCheckSel")));
        EXPECT_EQ(Checks(list), c.expected);
    }

    list.Data_Check(0, false);
    list.Data_Check(1, true);
    list.Data_Check(2, false);
    // Copy commands write each caption followed by "\n". With no selected row, the current-entry
    // copy leaves the clipboard empty, and an unknown command still returns true.
    Run(QStringLiteral("popCopyCheckedEntries"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("5b\n"));
    Run(QStringLiteral("popCopyAllEntries"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("5a\n5b\n6a\n"));
    Run(QStringLiteral("popCopyCurrentEntry"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_TRUE(Run(QStringLiteral("eigenes")));
}

TEST_F(CheckFixture, TextColoursOutliveTheRows) {
    // A colour set by key before any row exists applies to a later row with that key. It is found
    // when queried with "K" as well, survives Data_Clear, and an unknown key answers black.
    list.Data_RowTextColor(QStringLiteral("k"), Color(200, 0, 0));
    list.Data_Add(QStringLiteral("K"), QStringLiteral("k"));
    EXPECT_EQ(list.Data_RowTextColor(QStringLiteral("K")), Color(200, 0, 0));
    list.Data_Clear(false);
    EXPECT_EQ(list.Data_RowTextColor(QStringLiteral("k")), Color(200, 0, 0));
    EXPECT_EQ(list.Data_RowTextColor(QStringLiteral("andere")), Color(0, 0, 0));
}
