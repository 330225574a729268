// The key index of the lists: its hash agrees with the case-insensitive
// comparison it answers for, and the open-addressing table keeps the first
// holder of every text across growth, batches, removals and rebuilds.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "ui/lists/ListKeyIndex.h"

using ListsInternal::FoldedHash;
using ListsInternal::KeyIndex;

TEST(FoldedHash, TextsEqualWithoutRegardToCaseHashAlike) {
    const QString deseretCapital = QString::fromUcs4(U"\U00010400x");
    const QString deseretSmall = QString::fromUcs4(U"\U00010428X");
    const QString loneHigh = QStringLiteral("a") + QChar(0xD801);
    const struct {
        QString a;
        QString b;
        bool equal;  // what QString::compare(a, b, Qt::CaseInsensitive) says
    } cases[] = {
        {"", "", true},
        {"Eintrag 17 der Liste", "EINTRAG 17 DER LISTE", true},
        {"Eintrag 17", "Eintrag 71", false},
        {"abcdEFGHijkl", "ABCDefghIJKL", true},                     // four units at a time
        {"@", "`", false},                                           // the neighbours of the ASCII letters,
        {"[", "{", false},                                           // one unit and four at a time
        {"@@@@", "````", false},
        {"[[[[", "{{{{", false},
        {"Az@[", "aZ@[", true},
        {QString::fromUtf8("ÄÖÜÉ"), QString::fromUtf8("äöüé"), true},  // Latin-1 letters take the table
        {QString::fromUtf8("Straße"), "STRASSE", false},           // no expansion to two letters
        {QString::fromUtf8("straße"), QString::fromUtf8("STRAẞE"), true},
        {QString::fromUtf8("ΣΟΦΟΣ"), QString::fromUtf8("σοφος"), true},  // final sigma
        {"I", QString::fromUtf8("ı"), false},                      // dotless i is a letter of its own
        {QString::fromUtf8("İ"), "i", false},
        {QString::fromUtf8("abc\u212Adef"), "ABCKDEF", true},     // Kelvin sign inside an ASCII run
        {QString::fromUtf8("\u017F"), "S", true},                  // long s
        {deseretCapital, deseretSmall, true},                       // a pair folded as one code point
        {loneHigh, QStringLiteral("A") + QChar(0xD801), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.a + QStringLiteral(" / ") + c.b).toStdString());
        EXPECT_EQ(QString::compare(c.a, c.b, Qt::CaseInsensitive) == 0, c.equal);
        if (c.equal)
            EXPECT_EQ(FoldedHash(c.a), FoldedHash(c.b));
        else
            EXPECT_NE(FoldedHash(c.a), FoldedHash(c.b));
    }
}

namespace {

// Rows as a list of texts, with a model beside them that reports changes.
struct Rows {
    QStringList texts;
    QStandardItemModel model;
    KeyIndex index{[this](int row) { return texts.at(row); }, [this] { return int(texts.size()); }};

    Rows() { index.Attach(&model, 0); }

    // Appends a row the way a list does: the model's insertion is its own.
    void Append(const QString& text) {
        {
            KeyIndex::OwnAppend own(index);
            texts.append(text);
            model.appendRow(new QStandardItem(text));
        }
        index.NoteAppended(int(texts.size()) - 1, text);
    }
    void AppendBatch(const QStringList& batch) {
        const int first = int(texts.size());
        {
            KeyIndex::OwnAppend own(index);
            texts += batch;
            for (const QString& text : batch) model.appendRow(new QStandardItem(text));
        }
        index.NoteAppendedRows(first, int(batch.size()), [&batch](int i) { return batch.at(i); });
    }
};

}  // namespace

TEST(KeyIndex, TheFirstHolderOfATextIsFoundAcrossGrowthAndBatches) {
    Rows rows;
    // In use from the first row: 1,000 rows noted one by one grow the table
    // from its first size many times.
    ASSERT_EQ(rows.index.FirstRow("Zeile 0"), -1);
    for (int i = 0; i < 1000; ++i)
        rows.Append(i % 10 == 9 ? QStringLiteral("ZEILE %1").arg(i - 9) : QStringLiteral("Zeile %1").arg(i));
    // A batch that repeats an earlier text and one of its own.
    rows.AppendBatch({"Neu", "zeile 3", "NEU", QString(), "Letzte"});
    const struct {
        const char* lookup;
        int row;
    } cases[] = {
        {"Zeile 0", 0},   {"zeile 0", 0},    {"Zeile 990", 990}, {"Zeile 999", -1}, {"zeile 998", 998},
        {"Zeile 3", 3},   {"neu", 1000},     {"LETZTE", 1004},   {"Zeile", -1},     {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup);
        EXPECT_EQ(rows.index.FirstRow(QString::fromLatin1(c.lookup)), c.row);
    }
    EXPECT_EQ(rows.model.rowCount(), 1005);
}

TEST(KeyIndex, AChangeOutsideOwnAppendsOrAMismatchedBatchRebuildsFromTheRows) {
    Rows rows;
    rows.AppendBatch({"a", "b", "c", "B"});
    ASSERT_EQ(rows.index.FirstRow("B"), 1);

    // A removal by the model: the next lookup reads the rows as they are now.
    rows.texts.removeAt(0);
    rows.model.removeRow(0);
    EXPECT_EQ(rows.index.FirstRow("b"), 0);
    EXPECT_EQ(rows.index.FirstRow("a"), -1);

    // A batch that does not end at the last row leaves the index to the rows.
    rows.texts = QStringList{"x", "y", "Z"};
    rows.index.NoteAppendedRows(1, 1, [](int) { return QStringLiteral("y"); });
    EXPECT_EQ(rows.index.FirstRow("z"), 2);

    // Invalidate, then rows changed behind the index: rebuilt at the lookup.
    rows.index.Invalidate();
    rows.texts = QStringList{"q", "Q", "r"};
    EXPECT_EQ(rows.index.FirstRow("Q"), 0);
    EXPECT_EQ(rows.index.FirstRow("R"), 2);
    EXPECT_EQ(rows.index.FirstRow("x"), -1);
}

TEST(KeyIndex, FoldedTextsFindTheirRow) {
    Rows rows;
    rows.AppendBatch({QString::fromUtf8("Straße"), QString::fromUcs4(U"\U00010400x"), QString::fromUtf8("\u017F"),
                      QString::fromUtf8("σοφος")});
    EXPECT_EQ(rows.index.FirstRow(QString::fromUtf8("STRAẞE")), 0);
    EXPECT_EQ(rows.index.FirstRow("STRASSE"), -1);
    EXPECT_EQ(rows.index.FirstRow(QString::fromUcs4(U"\U00010428X")), 1);
    EXPECT_EQ(rows.index.FirstRow("s"), 2);
    EXPECT_EQ(rows.index.FirstRow(QString::fromUtf8("ΣΟΦΟΣ")), 3);
}
