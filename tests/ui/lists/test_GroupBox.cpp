// The grouped list: stored and shown captions, group rows, removal of empty
// groups and the drawing of both row kinds.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/lists/lstGroupBox.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"

namespace {

// Rows from a pattern: "G..." adds a group row, "I..." an item row, the text as key.
void Fill(lstGroupBox& list, const QStringList& rows) {
    for (const QString& row : rows)
        if (row.startsWith(QLatin1Char('G')))
            list.Data_AddGroup(row, row);
        else
            list.Data_Add(row, row);
}

QStringList Shown(const lstGroupBox& list) {
    QStringList captions;
    for (qint64 i = 0; i < list.Data_Count(); ++i) captions.append(list.Data_Caption(i));
    return captions;
}

}  // namespace

TEST(GroupBox, StoredAndShownCaptions) {
    lstGroupBox list;
    list.Data_Add(QStringLiteral("Pfade"), QStringLiteral("p"));
    list.Data_AddGroup(QStringLiteral("System"), QStringLiteral("s"));
    EXPECT_EQ(list.lstListBox::Data_Caption(0), QStringLiteral("-Pfade"));
    EXPECT_EQ(list.Data_Caption(0), QStringLiteral("Pfade"));
    EXPECT_FALSE(list.Data_IsGroup(0));
    EXPECT_TRUE(list.Data_IsGroup(1));
    EXPECT_TRUE(list.Data_IsGroup(-1));                              // no selection: empty stored caption
    EXPECT_EQ(list.Data_PosOfCaption(QStringLiteral("-pfade")), 0);  // lookups see the stored text
    EXPECT_EQ(list.Data_PosOfCaption(QStringLiteral("Pfade")), -1);

    list.Data_AddGroup(QStringLiteral("System 2"), QStringLiteral("s"));
    list.Data_Add(QStringLiteral("Pfade"), QStringLiteral("p"), -1, true);
    EXPECT_EQ(list.Data_Count(), 3);  // groups are never merged, unique items are
}

TEST(GroupBox, DeleteEmptyGroups) {
    struct Case {
        QStringList rows;
        QStringList expected;
    };
    const Case cases[] = {
        {{"G1", "I1", "G2", "G3", "I2"}, {"G1", "I1", "G3", "I2"}},
        {{"G1", "G2", "I1", "G3"}, {"G2", "I1"}},
        {{"G1", "G2"}, {}},
        {{"I1", "I2"}, {"I1", "I2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.join(QLatin1Char(',')).toStdString());
        lstGroupBox list;
        Fill(list, c.rows);
        list.Data_DeleteEmptyGroups();
        EXPECT_EQ(Shown(list), c.expected);
    }
}

TEST(GroupBox, EmptyItemIsASeparatorAndLettersReachGroups) {
    lstGroupBox list;
    Fill(list, {"Gruppe", "Ia"});
    list.Data_Add(QString(), QString());  // stored "-": a separator
    list.Data_Add(QStringLiteral("Ib"), QStringLiteral("ib"));
    list.Sel_Pos(2);
    EXPECT_EQ(list.SelectedIndex(), 3);
    list.Sel_OnKeyDown(QStringLiteral("g"));
    EXPECT_EQ(list.SelectedIndex(), 0);
    list.Sel_OnKeyDown(QStringLiteral("-"));
    EXPECT_EQ(list.SelectedIndex(), 1);
}

TEST(GroupBox, GroupBandItemDotAndSelection) {
    Appearance::ScopedDarkMode light(false);
    lstGroupBox list;
    list.resize(200, 80);
    Fill(list, {"Gruppe", "Ieintrag"});
    list.Data_AddGroup(QStringLiteral("Zweite"), QStringLiteral("z"));
    list.Sel_Pos(2);
    list.setEnabled(false);  // the selected row keeps its highlight
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const int h = list.rowHeight(0);
    EXPECT_EQ(image.pixelColor(150, h / 2), modColors::ToQColor(modColors::Color_Titel_Background()));
    EXPECT_EQ(image.pixelColor(150, 2 * h + h / 2), modColors::ToQColor(modColors::Color_Choosen_Background()));
    // The dot of the item row: dark pixels 20 to 24 points right of the text start.
    bool dot = false;
    for (int x = 18; x < 32 && !dot; ++x)
        for (int y = h; y < 2 * h && !dot; ++y) dot = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dot);
}
