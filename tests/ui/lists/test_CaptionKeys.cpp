// Rows whose key is their caption (Data_AddStrings and the like): the key is
// the caption the row was added with, and stays when the caption changes, by
// code, by the model as an editor writes it, in a copied cell, a moved or
// sorted row, or a copied pop-up.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "ui/lists/TableRowDrag.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"

namespace {

template <class List>
QString Keys(const List& list) {
    QStringList keys;
    for (qint64 row = 0; row < list.Data_Count(); ++row) keys << list.Data_Key(row).StringValue();
    return keys.join(' ');
}

template <class List>
QString Captions(const List& list) {
    QStringList captions;
    for (qint64 row = 0; row < list.Data_Count(); ++row) captions << list.Data_Caption(row);
    return captions.join(' ');
}

// Counts the model's data changes.
struct ChangeCounter {
    explicit ChangeCounter(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [this] { ++changes; });
    }
    int changes = 0;
};

}  // namespace

TEST(CaptionKeys, AListBoxRowKeepsTheKeyItWasAddedWith) {
    lstListBox list;
    list.Data_AddStrings({"Alpha", "Beta", "Gamma", "Delta", "Omega"}, true);
    list.Data_AddItems(QStringLiteral("k;Eigen"), QStringLiteral("|"), QStringLiteral(";"));
    ChangeCounter counter(list.model());

    // The same changes as for a row with a key of its own: nothing for the key.
    list.Data_Caption(5, QStringLiteral("Sechster"));
    const int changesOfOwnKey = counter.changes;
    counter.changes = 0;
    list.Data_Caption(0, QStringLiteral("Anfang"));
    EXPECT_EQ(counter.changes, changesOfOwnKey);
    list.Data_Add(QStringLiteral("Zweiter"), QStringLiteral("beta"), -1, true);
    list.model()->setData(list.model()->index(2, 0), QStringLiteral("Dritter"), Qt::EditRole);
    EXPECT_EQ(Captions(list), "Anfang Zweiter Dritter Delta Omega Sechster");
    EXPECT_EQ(Keys(list), "Alpha Beta Gamma Delta Omega k");
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("Anfang")), -1);
    EXPECT_EQ(list.Data_PosOfCaption(QStringLiteral("dritter")), 2);

    // A key given later is the key from then on, through a caption change too.
    list.Data_Key(4, QStringLiteral("w"));
    list.Data_Caption(4, QStringLiteral("Ende"));
    EXPECT_EQ(list.Data_Key(4).StringValue(), "w");

    // A copy of a cell carries the key and keeps it when its caption changes.
    list.setItem(1, 0, list.item(3, 0)->clone());
    list.Data_Caption(1, QStringLiteral("Kopie"));
    EXPECT_EQ(Keys(list), "Alpha Delta Gamma Delta w k");
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("delta")), 1);

    // A moved row takes its key along.
    list.RowsDraggable(true);
    EXPECT_EQ(ListsInternal::Row_Move(list, 3, 0), 0);
    list.Data_Caption(0, QStringLiteral("Vorne"));
    EXPECT_EQ(Captions(list), "Vorne Anfang Kopie Dritter Ende Sechster");
    EXPECT_EQ(Keys(list), "Delta Alpha Delta Gamma w k");
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("Delta")), 0);
}

TEST(CaptionKeys, ASortedCheckListKeepsEachRowsKey) {
    lstCheckBox list;
    list.Data_AddStrings({"b", "c", "a"}, true);
    list.Data_Caption(1, QStringLiteral("0"));
    list.Data_Sort();  // in the order of the header's sort indicator, descending
    EXPECT_EQ(Captions(list), "b a 0");
    EXPECT_EQ(Keys(list), "b a c");
    EXPECT_EQ(list.Data_PosOfKey(QStringLiteral("C")), 2);
}

TEST(CaptionKeys, APopupRowKeepsTheKeyItWasAddedWith) {
    lstPopup popup;
    popup.Data_AddStrings({"Alpha", "Beta", "Gamma", "Delta"}, true);
    ChangeCounter counter(popup.model());

    popup.Data_Caption(0, QStringLiteral("Anfang"));
    EXPECT_EQ(counter.changes, 1);  // the caption's own change, nothing for the key
    popup.Data_Add(QStringLiteral("Zweiter"), QStringLiteral("beta"), -1, true);
    popup.model()->setData(popup.model()->index(2, 0), QStringLiteral("Dritter"), Qt::EditRole);
    EXPECT_EQ(Captions(popup), "Anfang Zweiter Dritter Delta");
    EXPECT_EQ(Keys(popup), "Alpha Beta Gamma Delta");
    EXPECT_EQ(popup.Data_PosOfKey(QStringLiteral("GAMMA")), 2);

    // The item answers the key role (Qt::UserRole + 1) when asked for several roles at once.
    auto* model = qobject_cast<QStandardItemModel*>(popup.model());
    ASSERT_NE(model, nullptr);
    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::UserRole + 1)};
    model->item(3)->multiData(roles);
    EXPECT_EQ(roles[0].data().toString(), "Delta");
    EXPECT_EQ(roles[1].data().toString(), "Delta");

    // A copied item, and a copied pop-up, carry the keys.
    model->appendRow(model->item(3)->clone());
    model->item(4)->setText(QStringLiteral("Kopie"));
    lstPopup copy;
    copy.Data_Copy(&popup);
    copy.Data_Caption(3, QStringLiteral("Vierter"));
    EXPECT_EQ(Keys(copy), "Alpha Beta Gamma Delta Delta");
    EXPECT_EQ(Captions(copy), "Anfang Zweiter Dritter Vierter Kopie");
    EXPECT_EQ(copy.Data_PosOfKey(QStringLiteral("delta")), 3);
}
