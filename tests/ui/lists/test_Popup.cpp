// The keyed pop-up menu: rows and keys, selection defaults, filling, the
// change processing (veto, separators, re-entry, failing handlers) and its
// context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <stdexcept>

#include "app/interfaces/AppObjectBase.h"
#include "core/values/CNamedValues.h"
#include "ui/controls/ControlMessages.h"
#include "ui/lists/lstPopup.h"

namespace {

// Sends the press and then the release with sendEvent, so the widget has handled both
// synchronously before the call returns, and no modifier is held.
void KeyClick(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Reads the caption of every row by index from 0 up to Data_Count, so separators appear in the
// list as "-".
QStringList Captions(const lstPopup& popup) {
    QStringList captions;
    for (qint64 i = 0; i < popup.Data_Count(); ++i) captions.append(popup.Data_Caption(i));
    return captions;
}

// Turns separators into "-" so a menu's layout can be compared as one string list.
QStringList ItemNames(QMenu& menu) {
    QStringList names;
    for (QAction* action : menu.actions()) names.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return names;
}

// A pop-up with the rows A (a), B (b), C (c) that counts its events.
struct PopupFixture : ::testing::Test {
    // Each test gets a fresh pop-up, so no selection or Last_Key carries over between tests.
    lstPopup popup;
    int keyChanged = 0;
    int canChange = 0;
    // OnCanChange only counts and never touches allow, so every change goes through unless a test
    // installs its own handler.
    void SetUp() override {
        popup.OnKeyChanged = [this] { ++keyChanged; };
        popup.OnCanChange = [this](const Variant&, const Variant&, bool&) { ++canChange; };
    }
    // A "-" entry becomes a separator; any other entry becomes a row at the end whose key is the
    // lowercased caption, e.g. "B" gets the key "b". No unique check is made.
    void Fill(const QStringList& captions) {
        for (const QString& caption : captions)
            if (caption == QLatin1String("-"))
                popup.Data_AddSeparator(-1, false);
            else
                popup.Data_Add(caption, caption.toLower(), -1, false);
    }
};

// Answers IsDevVersion with the flag given to the constructor; installed with ScopedApp, it picks
// which context menu items are built.
class AppVersion : public AppObjectBase {
public:
    explicit AppVersion(bool dev) : ebDev(dev) {}
    bool IsDevVersion() override { return ebDev; }

private:
    bool ebDev;
};

}  // namespace

// ---- rows and keys -------------------------------------------------------------------

TEST_F(PopupFixture, KeysStayAsGivenAndCompareWithoutCase) {
    // Arguments are caption, key, position -1 for the end, and false for no unique check.
    popup.Data_Add(QStringLiteral("Fünf"), 5, -1, false);
    popup.Data_Add(QStringLiteral("Text"), QStringLiteral("Abc"), -1, false);
    popup.Data_AddSeparator(-1, false);
    // The integer key keeps its integer kind instead of being turned into text.
    EXPECT_EQ(popup.Data_Key(0).Kind(), Variant::TypeInt32);
    EXPECT_EQ(popup.Data_PosOfKey(5), 0);
    // String keys are looked up without case, so "aBC" finds the row keyed "Abc".
    EXPECT_EQ(popup.Data_PosOfKey(QStringLiteral("aBC")), 1);
    // A nil key finds no row, even though the separator at row 2 has a nil key.
    EXPECT_EQ(popup.Data_PosOfKey(Variant()), -1);
    EXPECT_TRUE(popup.Data_Key(2).IsNil());
    // Position -1 reads the selected row, and filling selects nothing, so the key is nil.
    EXPECT_TRUE(popup.Data_Key(-1).IsNil());  // nothing selected after filling
    // Integer keys are reported as they are; the string key and the separator both give 0.
    EXPECT_EQ(popup.Data_IDs(), (QList<qint64>{5, 0, 0}));

    popup.Data_Add(QStringLiteral("Zwei"), 5, -1, false);  // doubled key: the first row wins
    EXPECT_EQ(popup.Data_PosOfKey(5), 0);
    // Only the first row with key 5 is removed: the rows Fünf, Text, separator, Zwei become Text,
    // separator, Zwei, so the duplicate moves from 3 to 2.
    popup.Data_DeleteByKey(5);
    EXPECT_EQ(popup.Data_PosOfKey(5), 2);  // the index follows the removal
}

TEST_F(PopupFixture, UniqueAddAndCaptionAssignment) {
    popup.Data_Add(QStringLiteral("a"), 1, -1, false);
    // With the unique flag, key 1 already exists and "A" differs from "a" only in case, so the row
    // is left as it is.
    popup.Data_Add(QStringLiteral("A"), 1, -1, true);
    EXPECT_EQ(Captions(popup), QStringList{QStringLiteral("a")});  // case ignored: unchanged
    // The two-argument form sets the caption, and here the change of case alone is applied.
    popup.Data_Caption(0, QStringLiteral("A"));
    EXPECT_EQ(Captions(popup), QStringList{QStringLiteral("A")});  // case counts here
    // A unique add with an existing key but a different caption rewrites that row's caption in
    // place; the count stays 1 and the key stays 1.
    popup.Data_Add(QStringLiteral("B"), 1, -1, true);
    EXPECT_EQ(Captions(popup), QStringList{QStringLiteral("B")});
    EXPECT_EQ(popup.Data_Key(0), Variant(1));
}

TEST_F(PopupFixture, RefillSelectsLastKeyWithoutReport) {
    Fill({QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("Y")});
    // Selecting "x" is reported once and stores "x" in Last_Key.
    popup.Sel_Key(QStringLiteral("x"), 0);
    EXPECT_EQ(keyChanged, 1);
    // Clearing keeps Last_Key, so the refill selects row 1 (key "x") again without raising
    // OnKeyChanged.
    popup.Data_Clear(false);
    Fill({QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(popup.Sel_Pos(), 1);
    EXPECT_EQ(keyChanged, 1);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("x")));
}

TEST_F(PopupFixture, SelectionDefaults) {
    struct Case {
        const char* name;
        std::function<void(lstPopup&)> call;
        qint64 expected;
    };
    // Sel_Key with a missing key falls back on its second argument: -9 picks the last row, -1
    // clears the selection, and 3 (out of range for 3 rows) leaves row 0. A nil key changes
    // nothing. Sel_Caption with -1 picks the last row instead of clearing, and it finds "B" from
    // "b" without case. Sel_Item returns false when the key is already selected and true when it
    // moves, going to row 0 for a missing key.
    const Case cases[] = {
        {"missing key, -9: last row", [](lstPopup& p) { p.Sel_Key(QStringLiteral("z"), -9); }, 2},
        {"missing key, -1: cleared", [](lstPopup& p) { p.Sel_Key(QStringLiteral("z"), -1); }, -1},
        {"missing key, 3 of 3: unchanged", [](lstPopup& p) { p.Sel_Key(QStringLiteral("z"), 3); }, 0},
        {"nil key: unchanged", [](lstPopup& p) { p.Sel_Key(Variant(), 2); }, 0},
        {"missing caption, -1: last row", [](lstPopup& p) { p.Sel_Caption(QStringLiteral("zz"), -1); }, 2},
        {"caption found", [](lstPopup& p) { p.Sel_Caption(QStringLiteral("b"), -1); }, 1},
        {"Sel_Item of the selected key", [](lstPopup& p) { EXPECT_FALSE(p.Sel_Item(QStringLiteral("A"))); }, 0},
        {"Sel_Item of a missing key: row 0", [](lstPopup& p) { EXPECT_TRUE(p.Sel_Item(QStringLiteral("q"))); }, 0},
        {"Sel_Pos past the end", [](lstPopup& p) { p.Sel_Pos(3); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local pop-up per case keeps the selection and Last_Key of one case out of the next.
        lstPopup p;
        p.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
        p.Data_Add(QStringLiteral("B"), QStringLiteral("b"));
        p.Data_Add(QStringLiteral("C"), QStringLiteral("c"));
        p.Sel_Pos(0);
        c.call(p);
        EXPECT_EQ(p.Sel_Pos(), c.expected);
    }
}

TEST_F(PopupFixture, SelKeyAddingAppendsUnknownRows) {
    // An unknown key is appended as a new row with a caption built from "Unbekannt" and the key in
    // parentheses.
    popup.Sel_KeyAdding(17, QString(), true);  // empty pop-up: no separator first
    EXPECT_EQ(Captions(popup), QStringList{QStringLiteral("Unbekannt (17)")});

    lstPopup filled;
    filled.Data_Add(QStringLiteral("A"), 1);
    filled.Data_Add(QStringLiteral("B"), 2);
    // With rows present, a separator goes in before the new row, which is then selected, e.g. A,
    // B, "-" and the new row at index 3.
    filled.Sel_KeyAdding(17, QString(), true);
    EXPECT_EQ(Captions(filled), (QStringList{"A", "B", "-", "Unbekannt (17)"}));
    EXPECT_EQ(filled.Sel_Pos(), 3);
    EXPECT_EQ(filled.Data_Key(-1), Variant(17));
    // With false, the caption carries no key in parentheses; the count of 5 further down shows
    // that no second separator was added before this row.
    filled.Sel_KeyAdding(QStringLiteral("abc"), QString(), false);
    EXPECT_EQ(filled.Data_Caption(-1), QStringLiteral("Unbekannt"));
    // Key 1 is already present, so row 0 is only selected and the given caption is not used.
    filled.Sel_KeyAdding(1, QStringLiteral("ignored"), true);  // present: only selected
    EXPECT_EQ(filled.Sel_Pos(), 0);
    EXPECT_EQ(filled.Data_Count(), 5);
}

TEST_F(PopupFixture, ParsingTrimmingAndSeparators) {
    // "|" splits the entries and ";" splits a key from its caption. "b" alone serves as both key
    // and caption, and the empty entry after the last "|" adds no row.
    popup.Data_AddItems(QStringLiteral("a;A|b|"), QStringLiteral("|"), QStringLiteral(";"), false);
    EXPECT_EQ(Captions(popup), (QStringList{"A", "b"}));
    EXPECT_EQ(popup.Data_Key(0), Variant(QStringLiteral("a")));
    EXPECT_EQ(popup.Data_Key(1), Variant(QStringLiteral("b")));

    lstPopup trimmed;
    for (const char* caption : {"-", "-", "A", "-", "-", "B", "-"})
        if (QLatin1String(caption) == QLatin1String("-"))
            trimmed.Data_AddSeparator(-1, false);
        else
            trimmed.Data_Add(QString::fromLatin1(caption), QString::fromLatin1(caption));
    // Leading and trailing separators are removed, but the run of two inner separators stays.
    trimmed.Data_TrimSeparators();
    EXPECT_EQ(Captions(trimmed), (QStringList{"A", "-", "-", "B"}));

    lstPopup separators;
    // With true, a separator is not added to an empty list; likewise none of the three calls after
    // "A" adds one beyond the first.
    separators.Data_AddSeparator(-1, true);
    EXPECT_EQ(separators.Data_Count(), 0);
    separators.Data_Add(QStringLiteral("A"), 1);
    separators.Data_AddSeparator(-1, true);
    separators.Data_AddSeparator(-1, true);
    separators.Data_AddSeparator(5, true);
    EXPECT_EQ(Captions(separators), (QStringList{"A", "-"}));
    // With false, a separator is added directly after another one.
    separators.Data_AddSeparator(-1, false);
    EXPECT_EQ(separators.Data_Count(), 3);
}

TEST_F(PopupFixture, NamedValuesCopyAndSort) {
    CNamedValues values;
    values.Append(QStringLiteral("Zwei"), 2, false);
    values.Append(QStringLiteral("-"), QStringLiteral("-"), false);
    values.Append(QString(), 3, false);
    values.Append(QStringLiteral("Eins"), 1, false);
    // The "-" entry becomes a separator with a nil key, and the entry with an empty caption adds
    // no row.
    popup.Data_AddNamedValues(&values, true, false, false);
    EXPECT_EQ(Captions(popup), (QStringList{"Zwei", "-", "Eins"}));
    EXPECT_TRUE(popup.Data_Key(1).IsNil());

    lstPopup source;
    // The source caption is twelve em dashes followed by text, and the other is five em dashes
    // alone. After the copy, the first becomes a separator with a nil key, the second stays an
    // ordinary row, and the row "alt" is replaced.
    const QString dashes(12, QChar(0x2014));
    source.Data_Add(dashes + QStringLiteral("xyz"), 7);
    source.Data_Add(QString(5, QChar(0x2014)), 8);
    lstPopup copy;
    copy.Data_Add(QStringLiteral("alt"), 1);
    copy.Data_Copy(&source);
    EXPECT_EQ(Captions(copy), (QStringList{QStringLiteral("-"), QString(5, QChar(0x2014))}));
    EXPECT_TRUE(copy.Data_Key(0).IsNil());

    // The selection is set before the sort to show that it follows the row "Zwei" to its new place
    // at the end.
    popup.Sel_Key(2, 0);
    popup.Data_Sort();
    EXPECT_EQ(Captions(popup), (QStringList{"-", "Eins", "Zwei"}));
    EXPECT_EQ(popup.Data_Caption(-1), QStringLiteral("Zwei"));
}

// ---- change processing -------------------------------------------------------------------

TEST_F(PopupFixture, VetoBringsThePreviousRowBack) {
    Fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The first selection is reported once, and this count is the baseline for the veto.
    popup.Sel_Pos(0);
    ASSERT_EQ(keyChanged, 1);
    canChange = 0;
    // The handler sees the previous key "a" and the requested key "c", then vetoes the change by
    // setting allow to false.
    popup.OnCanChange = [this](const Variant& last, const Variant& next, bool& allow) {
        ++canChange;
        EXPECT_EQ(last, Variant(QStringLiteral("a")));
        EXPECT_EQ(next, Variant(QStringLiteral("c")));
        allow = false;
    };
    // After the veto, the selection returns to row 0, nothing is reported, Last_Key stays "a", and
    // ebChange_Allowed is true again for the next change.
    popup.Sel_Pos(2);
    EXPECT_EQ(popup.Sel_Pos(), 0);
    EXPECT_EQ(canChange, 1);
    EXPECT_EQ(keyChanged, 1);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("a")));
    EXPECT_TRUE(popup.ebChange_Allowed);
}

TEST_F(PopupFixture, SeparatorsAreLeftInTheDirectionOfMovement) {
    Fill({QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("B"), QStringLiteral("-")});
    popup.Sel_Pos(0);
    // Rows are A, separator, B, separator. A separator chosen by code is left downward, so row 1
    // ends on B at row 2.
    popup.Sel_Pos(1);  // by code, as a mouse choice: downward
    EXPECT_EQ(popup.Sel_Pos(), 2);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("b")));

    // Up from B lands on the separator at row 1, which is left upward to A.
    KeyClick(&popup, Qt::Key_Up);  // Up from B reaches the separator: the row above
    EXPECT_EQ(popup.Sel_Pos(), 0);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("a")));

    keyChanged = 0;
    // The last separator has no row below it, so the selection goes back to the row of Last_Key
    // (A). This is reported even though the key does not change.
    popup.Sel_Pos(3);  // a last separator goes back to Last_Key's row, reported again
    EXPECT_EQ(popup.Sel_Pos(), 0);
    EXPECT_EQ(keyChanged, 1);
}

TEST_F(PopupFixture, PercentKeysSendTheSelectionBack) {
    popup.Data_Add(QStringLiteral("A"), QStringLiteral("a"));
    popup.Data_AddSeparator(-1, false);
    // Row 2 has a key enclosed in percent signs.
    popup.Data_Add(QStringLiteral("B"), QStringLiteral("%B%"));
    popup.Sel_Pos(0);
    keyChanged = 0;
    // Choosing the separator moves down to the percent-keyed row, and the selection is then sent
    // back to row 0 with one report.
    popup.Sel_Pos(1);
    EXPECT_EQ(popup.Sel_Pos(), 0);
    EXPECT_EQ(keyChanged, 1);
}

TEST_F(PopupFixture, SameKeyIsNotReportedNilKeyAlways) {
    // Rows 0 and 1 share key 1, and rows 2 and 3 both have nil keys.
    popup.Data_Add(QStringLiteral("A"), 1);
    popup.Data_Add(QStringLiteral("A2"), 1);
    popup.Data_Add(QStringLiteral("N1"), Variant());
    popup.Data_Add(QStringLiteral("N2"), Variant());
    popup.Sel_Pos(0);
    // Moving from row 0 to row 1 keeps key 1, so nothing is reported. Each move onto a nil key is
    // reported, giving 3 in all.
    popup.Sel_Pos(1);
    EXPECT_EQ(keyChanged, 1);
    popup.Sel_Pos(2);
    popup.Sel_Pos(3);
    EXPECT_EQ(keyChanged, 3);
}

TEST_F(PopupFixture, SelectionFromAHandlerSnapsBack) {
    Fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The handler selects another row while the change is still being processed, and that nested
    // selection is undone.
    popup.OnKeyChanged = [this] {
        ++keyChanged;
        popup.Sel_Key(QStringLiteral("c"), 0);
    };
    // The pop-up stays on row 1 with a single report and Last_Key "b", so the handler's choice of
    // "c" did not hold.
    popup.Sel_Pos(1);
    EXPECT_EQ(popup.Sel_Pos(), 1);
    EXPECT_EQ(keyChanged, 1);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("b")));
}

TEST_F(PopupFixture, AThrowingHandlerLeavesThePopupUsable) {
    Fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    bool fail = true;
    popup.OnKeyChanged = [&] {
        ++keyChanged;
        if (fail)
            throw std::runtime_error("Fehler im Fenster");
    };
    // The exception passes out of Sel_Pos. Afterwards ebChange_Allowed is true and
    // eiChange_Counter is 0, so the processing state has been reset.
    EXPECT_THROW(popup.Sel_Pos(1), std::runtime_error);
    EXPECT_TRUE(popup.ebChange_Allowed);
    EXPECT_EQ(popup.eiChange_Counter, 0);
    fail = false;
    // The next change is processed normally, which brings the count of reports to 2.
    popup.Sel_Pos(2);
    EXPECT_EQ(keyChanged, 2);
    EXPECT_EQ(popup.Last_Key, Variant(QStringLiteral("c")));
    // With the counter back at 0, Event_KeyDown returns false and keys reach the control again.
    EXPECT_FALSE(popup.Event_KeyDown(QStringLiteral("x")));  // keys are no longer swallowed
}

TEST_F(PopupFixture, WithoutChangeEventsNothingIsRaisedAndKeysAreSwallowed) {
    Fill({QStringLiteral("A"), QStringLiteral("B")});
    // With DoChangeEvent off, no change is reported and Last_Key is not updated. Event_KeyDown
    // then returns true without calling OnKeyDown.
    popup.DoChangeEvent = false;
    int keyDowns = 0;
    popup.OnKeyDown = [&](const QString&) { return ++keyDowns, false; };
    popup.Sel_Pos(1);
    EXPECT_EQ(keyChanged, 0);
    EXPECT_TRUE(popup.Last_Key.IsNil());
    EXPECT_TRUE(popup.Event_KeyDown(QStringLiteral("a")));
    EXPECT_EQ(keyDowns, 0);
}

TEST_F(PopupFixture, HelpTagFollowsTheSelection) {
    Fill({QStringLiteral("A"), QStringLiteral("B")});
    popup.Sel_Pos(1);
    // The tooltip shows the selected caption. With no selection it is empty, and with
    // HelpTagWithValue off it stays empty.
    EXPECT_EQ(popup.toolTip(), QStringLiteral("B"));
    popup.Sel_Pos(-1);
    EXPECT_EQ(popup.toolTip(), QString());
    popup.HelpTagWithValue = false;
    popup.Sel_Pos(0);
    EXPECT_EQ(popup.toolTip(), QString());
}

// ---- context menu -------------------------------------------------------------------

TEST_F(PopupFixture, MenuItemsByBuild) {
    {
        // A build that is not a dev version gets the copy and go-to items.
        AppVersion final(false);
        AppAccess::ScopedApp scope(&final);
        QMenu menu;
        ASSERT_TRUE(popup.ContextualMenu_Construct(&menu));
        EXPECT_EQ(ItemNames(menu), (QStringList{"&Kopieren", "&Gehe zu..."}));
    }
    {
        AppVersion dev(true);
        AppAccess::ScopedApp scope(&dev);
        QMenu menu;
        // An item already in the menu is kept, and a separator is put before the pop-up's own
        // items. The disabled dev build has no go-to item but does have the internal-ID item.
        menu.addAction(QStringLiteral("Eigenes"));
        popup.setEnabled(false);
        ASSERT_TRUE(popup.ContextualMenu_Construct(&menu));
        EXPECT_EQ(ItemNames(menu), (QStringList{"Eigenes", "-", "&Kopieren", "Interne ID anzeigen..."}));
    }
}

TEST_F(PopupFixture, GoToPrefersAKeyOverACaption) {
    // Captions and keys cross on purpose: row 1 has the caption "k1" and row 2 has the key "k1".
    popup.Data_Add(QStringLiteral("x1"), QStringLiteral("k0"));
    popup.Data_Add(QStringLiteral("k1"), QStringLiteral("k2"));
    popup.Data_Add(QStringLiteral("Drei"), QStringLiteral("k1"));
    QString answer;
    modControlMessages::Handlers handlers;
    // The handler checks the title and prompt, writes the queued answer into value, and returns
    // false for an empty answer, which acts as a cancel.
    handlers.Input_Execute = [&](QString& value, const QString& title, const QString& prompt, QWidget*,
                                 const QString&) {
        EXPECT_EQ(title, QStringLiteral("Gehe zu"));
        EXPECT_EQ(prompt, QStringLiteral("Eintrag"));
        value = answer;
        return !answer.isEmpty();
    };
    Variant shownKey;
    handlers.MsgBox_ShowInternalID = [&](const QString&, const Variant& id) { shownKey = id; };
    modControlMessages::ScopedHandlers scope(handlers);
    QAction search(QStringLiteral("&Gehe zu..."));
    search.setObjectName(QStringLiteral("popSearch"));

    // "K1" matches the key of row 2 without case, and this key match wins over the caption "k1" of
    // row 1.
    answer = QStringLiteral("K1");
    EXPECT_TRUE(popup.ContextualMenu_Action(&search));
    EXPECT_EQ(popup.Sel_Pos(), 2);
    // An answer that matches nothing and a cancelled input both leave the selection on row 2.
    answer = QStringLiteral("nichts");
    popup.ContextualMenu_Action(&search);
    answer.clear();
    popup.ContextualMenu_Action(&search);
    EXPECT_EQ(popup.Sel_Pos(), 2);

    QAction copy;
    copy.setObjectName(QStringLiteral("popCopy"));
    // The popCopy action puts the selected caption on the clipboard.
    popup.ContextualMenu_Action(&copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Drei"));
    QAction show;
    show.setObjectName(QStringLiteral("popShowID"));
    // The popShowID action passes the selected row's key to MsgBox_ShowInternalID.
    popup.ContextualMenu_Action(&show);
    EXPECT_EQ(shownKey, Variant(QStringLiteral("k1")));
}

TEST_F(PopupFixture, ContextClickOnADisabledPopupRaisesMouseDown) {
    int mouseDowns = 0;
    popup.MouseDown = [&](qint64, qint64) { return ++mouseDowns, true; };
    popup.setEnabled(false);
    // Even though the pop-up is disabled, the click still reaches MouseDown once, and its true
    // result is returned.
    EXPECT_TRUE(popup.Event_MouseDown(3, 4, true, QPoint()));
    EXPECT_EQ(mouseDowns, 1);
}
