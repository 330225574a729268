#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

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
// regard to case hash alike.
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
    // Rows appended at the end from firstRow on, one key text each. An index
    // that was dropped is built from these texts when they are all the rows
    // (firstRow 0), and otherwise left to the next lookup.
    void NoteAppendedRows(int firstRow, const QStringList& lookupTexts);

private:
    void Rebuild();
    void ModelChanged();
    // Notes the row unless an earlier row holds a matching text.
    void Note(int row, const QString& text);

    std::function<QString(int)> eoKeyTextOfRow;
    std::function<int()> eoRowCount;
    // Hash of the folded text -> the first row of each distinct text.
    QMultiHash<size_t, int> eoFirstRow;
    bool ebValid = false;
    int eiSuspended = 0;
};

}  // namespace ListsInternal
