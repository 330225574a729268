// Filling the keyed lists in one batch: one model insertion per Data_Add...
// call, the key lookups right afterwards (first holder, no regard to case),
// one re-selection of Last_Key's row at the end without OnKeyChanged, and
// the duplicate rules applied within the batch as row by row.
#include <gtest/gtest.h>

#include <QAbstractItemModel>

#include "core/values/CNamedValues.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"

namespace {

// Counts the model's row insertions.
struct InsertCounter {
    explicit InsertCounter(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this] { ++inserts; });
    }
    int inserts = 0;
};

template <class List>
QString Rows(const List& list) {
    QStringList rows;
    for (qint64 row = 0; row < list.Data_Count(); ++row)
        rows << list.Data_Caption(row) + "=" + list.Data_Key(row).StringValue();
    return rows.join(' ');
}

}  // namespace

TEST(BatchFill, TheListBoxRefillsInOneInsertionAndComesBackToItsKeyQuietly) {
    lstListBox list;
    list.Data_AddItems(QStringLiteral("k1;Eins|k5;Fünf"), QStringLiteral("|"), QStringLiteral(";"));
    list.Sel_Key(QStringLiteral("k5"), -1);
    ASSERT_EQ(list.Last_Key.StringValue(), "k5");
    int changes = 0, keyChanges = 0;
    list.OnChangeItem = [&] { ++changes; };
    list.OnKeyChanged = [&] { ++keyChanges; };
    list.Data_Clear(false);
    changes = 0;
    InsertCounter counter(list.model());

    list.Data_AddItems(QStringLiteral("k1;Eins|K5;Fünf|k5;Doppelt|k9|"), QStringLiteral("|"), QStringLiteral(";"));
    EXPECT_EQ(counter.inserts, 1);
    EXPECT_EQ(Rows(list), "Eins=k1 Fünf=K5 Doppelt=k5 k9=k9");
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keyChanges, 0);
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("k5")), 1);
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("K9")), 3);
    EXPECT_EQ(list.Data_PosOfCaption(QStringLiteral("DOPPELT")), 2);

    // Without duplicates: a caption listed, or taken earlier in the batch, is passed over.
    list.Data_AddStrings({"x", "EINS", "X", "y"}, false);
    EXPECT_EQ(counter.inserts, 2);
    EXPECT_EQ(Rows(list), "Eins=k1 Fünf=K5 Doppelt=k5 k9=k9 x=x y=y");
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("Y")), 5);
    EXPECT_EQ(list.SelectedIndex(), 1);

    // Keys equal without regard to case beyond the first plane.
    list.Data_AddStrings({QString::fromUcs4(U"\U00010400x")}, true);
    EXPECT_EQ(list.Data_PosOfKey(QString::fromUcs4(U"\U00010428X")), 6);
}

TEST(BatchFill, GroupAndCheckListsKeepTheirOwnRowRules) {
    lstPopup popup;
    popup.Data_AddStrings({"A", "B"}, true);
    popup.Data_AddSeparator(1, false);
    lstGroupBox groups;
    groups.Data_AddFromPopupList(&popup, true);
    QStringList stored;
    for (qint64 row = 0; row < groups.Data_Count(); ++row) stored << groups.item(int(row), 0)->text();
    EXPECT_EQ(stored.join(' '), "-A - -B");
    EXPECT_EQ(groups.Data_PosOfKey(QStringLiteral("b")), 2);
    // Duplicates are told by the stored caption, as row by row: "x" is not "-x".
    groups.Data_AddStrings({"x", "X"}, false);
    EXPECT_EQ(groups.Data_Count(), 5);

    lstCheckBox checks;
    checks.Last_Key = QStringLiteral("b");
    int ticks = 0;
    checks.OnCheckChanged = [&](qint64, bool) { ++ticks; };
    InsertCounter counter(checks.model());
    checks.Data_AddItems(QStringLiteral("a|b|c"), QStringLiteral("|"), QString());
    EXPECT_EQ(counter.inserts, 1);
    EXPECT_EQ(Rows(checks), "a=a b=b c=c");
    for (qint64 row = 0; row < 3; ++row) {
        EXPECT_TRUE(checks.HasCheckBox(row));
        EXPECT_FALSE(checks.Data_Check(row));
    }
    EXPECT_EQ(checks.SelectedIndex(), 1);
    EXPECT_EQ(ticks, 0);
}

TEST(BatchFill, ThePopupMergesUniqueKeysWithinTheBatchAndSkipsKnownOnes) {
    lstPopup popup;
    popup.Last_Key = QStringLiteral("b");
    int keyChanges = 0;
    popup.OnKeyChanged = [&] { ++keyChanges; };
    InsertCounter counter(popup.model());

    popup.Data_AddItems(QStringLiteral("a;A|b;B|A;Neu|a;neu"), QStringLiteral("|"), QStringLiteral(";"), true);
    EXPECT_EQ(counter.inserts, 1);
    EXPECT_EQ(Rows(popup), "Neu=a B=b");
    EXPECT_EQ(popup.Sel_Pos(), 1);
    EXPECT_EQ(keyChanges, 0);
    // A row of a key listed before the batch takes the caption in place.
    popup.Data_AddItems(QStringLiteral("B;Bee|c"), QStringLiteral("|"), QStringLiteral(";"), true);
    EXPECT_EQ(Rows(popup), "Neu=a Bee=b c=c");

    CNamedValues values;
    values.Append(QStringLiteral("Vier"), Variant(qint64(4)), false);
    values.Append(QStringLiteral("-"), Variant(QStringLiteral("-")), false);
    values.Append(QStringLiteral("C"), Variant(QStringLiteral("C")), false);
    values.Append(QStringLiteral("Noch vier"), Variant(4), false);
    popup.Data_AddNamedValues(&values, true, false, true);
    EXPECT_EQ(Rows(popup), "Neu=a Bee=b c=c Vier=4 -=");
    EXPECT_EQ(popup.Data_PosOfKey(Variant(4)), 3);
    EXPECT_TRUE(popup.Data_Key(3).Kind() == Variant::TypeInt64);
    EXPECT_EQ(popup.Data_PosOfKey(QStringLiteral("4")), 3);

    popup.Data_AddStrings({"neu", "Fünf", "FÜNF"}, false);
    EXPECT_EQ(Rows(popup), "Neu=a Bee=b c=c Vier=4 -= Fünf=Fünf");
    EXPECT_EQ(popup.Sel_Pos(), 1);
    EXPECT_EQ(keyChanges, 0);
}
