#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ListsInternal {

// The rows of a batch as a list reads them: rows of the list's own kind
// (with a caption), or texts that are each a row's caption and its text key,
// read in place. Refers to the list it was made from, which outlives it.
template <class Row>
class RowBatch {
public:
    RowBatch(const QList<Row>& rows) : eoRows(&rows) {}
    RowBatch(const QStringList& texts) : eoTexts(&texts) {}

    qsizetype size() const { return eoRows ? eoRows->size() : eoTexts->size(); }
    bool isEmpty() const { return size() == 0; }
    const QString& caption(qsizetype i) const { return eoRows ? eoRows->at(i).caption : eoTexts->at(i); }
    // The row at i; nullptr for a batch of texts (the caption is the key).
    const Row* row(qsizetype i) const { return eoRows ? &eoRows->at(i) : nullptr; }

private:
    const QList<Row>* eoRows = nullptr;
    const QStringList* eoTexts = nullptr;
};

}  // namespace ListsInternal
