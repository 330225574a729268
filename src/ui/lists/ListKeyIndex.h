#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/values/Variant.h"

class QAbstractItemModel;

namespace ListsInternal {

// The lookup text of a key: equal keys by the variant comparison (texts
// without regard to case, numbers by value, mixed kinds by their text forms)
// give the same text. The empty text for nil and for the empty text (no key).
QString KeyLookupText(const Variant& key);

// The same without the case folding of texts: equal keys give texts that
// are equal without regard to case, and a text key costs no copy.
QString KeyMatchText(const Variant& key);

// A hash of the text's case folding (full code points): texts equal without
// regard to case (QString::compare with Qt::CaseInsensitive) hash alike.
// Runs of ASCII letters fold without a table look-up.
size_t FoldedHash(QStringView text);

// A case-insensitive index from a key's text to the first row holding it,
// kept beside the rows of a list so that lookups by key and the re-selection
// after an added row cost no scan. Texts match when they are equal without
// regard to case (QString::compare with Qt::CaseInsensitive); the index keeps
// a hash of each text's case folding, so building it makes no folded copies.
// The list reports its own appends (NoteAppended); every other change of the
// model, its own or a window's, drops the index, and the next lookup builds
// it again in one pass.
class KeyIndex {
public:
    // keyTextOfRow: the text of a row's key; rowCount: the rows now.
    KeyIndex(std::function<QString(int row)> keyTextOfRow, std::function<int()> rowCount);

    // Drops the index on every structural or data change of the model that
    // happens outside an own append (see OwnAppend). With a column of 0 or
    // more, a data change drops it only when it touches the text of that
    // column (a tick or a colour elsewhere keeps it).
    void Attach(QAbstractItemModel* model, int column = -1);

    // The first row whose key text matches; -1 for none or the empty text.
    int FirstRow(const QString& lookupText);
    void Invalidate() { ebValid = false; }

    // While alive, model notifications do not drop the index; the list then
    // reports the appended row with NoteAppended.
    class OwnAppend {
    public:
        explicit OwnAppend(KeyIndex& index) : eoIndex(index) { ++eoIndex.eiSuspended; }
        ~OwnAppend() { --eoIndex.eiSuspended; }
        OwnAppend(const OwnAppend&) = delete;
        OwnAppend& operator=(const OwnAppend&) = delete;

    private:
        KeyIndex& eoIndex;
    };
    // A row appended at the end with this key (the first holder keeps its place).
    void NoteAppended(int row, const QString& lookupText);
    // The rows firstRow to firstRow + count - 1 appended at the end, with the
    // key text textOf(i) for row firstRow + i. An index that was dropped is
    // built from these texts when they are all the rows (firstRow 0), and
    // otherwise left to the next lookup.
    void NoteAppendedRows(int firstRow, int count, const std::function<QString(int i)>& textOf);

private:
    void Rebuild();
    void ModelChanged();
    // Notes the row unless an earlier row holds a matching text.
    void Note(int row, const QString& text);
    // The place of the row whose text matches, or the free place where the
    // text belongs.
    size_t Place(quint32 mixed, const QString& text) const;
    // Empties the table, sized for that many distinct texts.
    void Clear(qsizetype expected);
    // Doubles the table; the stored hashes place the rows again.
    void Grow();

    // One place of the open-addressing table: the upper half of the mixed
    // hash of the folded text and the first row holding it, plus one (0: the
    // place is free). Eight bytes a place: the table of a long list stays
    // small, and the stored half places the rows again when it grows.
    struct Slot {
        quint32 hash = 0;
        qint32 rowPlus1 = 0;
    };
    static quint32 Mixed(size_t hash) { return quint32((hash * 0x9e3779b97f4a7c15ULL) >> 32); }
    // The place where probing for the mixed hash starts.
    size_t Home(quint32 mixed) const { return mixed >> eiShift; }

    std::function<QString(int)> eoKeyTextOfRow;
    std::function<int()> eoRowCount;
    // A power of two long and at most half used; probed linearly.
    std::vector<Slot> eaSlots;
    qsizetype eiUsed = 0;
    int eiShift = 32;
    bool ebValid = false;
    int eiSuspended = 0;
};

}  // namespace ListsInternal
