#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "core/values/Variant.h"

class QAbstractItemModel;

namespace ListsInternal {

// The lookup text of a key: equal keys by the variant comparison (texts
// without regard to case, numbers by value, mixed kinds by their text forms)
// give the same text. The empty text for nil and for the empty text (no key).
QString KeyLookupText(const Variant& key);

// A case-insensitive index from a key's lookup text to the first row holding
// it, kept beside the rows of a list so that lookups by key and the
// re-selection after every added row cost no scan. The list reports its own
// appends (NoteAppended); every other change of the model, its own or a
// window's, drops the index, and the next lookup builds it again in one pass.
class KeyIndex {
public:
    // keyTextOfRow: the lookup text of a row's key; rowCount: the rows now.
    KeyIndex(std::function<QString(int row)> keyTextOfRow, std::function<int()> rowCount);

    // Drops the index on every structural or data change of the model that
    // happens outside an own append (see OwnAppend).
    void Attach(QAbstractItemModel* model);

    // The first row whose key has the lookup text; -1 for none or the empty text.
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

private:
    void Rebuild();
    void ModelChanged();

    std::function<QString(int)> eoKeyTextOfRow;
    std::function<int()> eoRowCount;
    QHash<QString, int> eoFirstRow;
    bool ebValid = false;
    int eiSuspended = 0;
};

}  // namespace ListsInternal
