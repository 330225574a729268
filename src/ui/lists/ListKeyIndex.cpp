#include "ListKeyIndex.h"

#include <QAbstractItemModel>
#include <cmath>

namespace ListsInternal {

QString KeyLookupText(const Variant& key) {
    return KeyMatchText(key).toCaseFolded();
}

size_t FoldedHash(QStringView text) {
    size_t hash = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (c < 0x80) {
            // ASCII folds to lower case; the table below is for the rest.
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
            c = QChar::toCaseFolded(c);
        }
        hash ^= size_t(c) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
}

QString KeyMatchText(const Variant& key) {
    if (key.IsNil())
        return QString();
    switch (key.Kind()) {
        case Variant::TypeInt32:
        case Variant::TypeInt64:
            return QString::number(key.Int64Value());
        case Variant::TypeSingle:
        case Variant::TypeDouble:
        case Variant::TypeCurrency: {
            // Numbers compare by value: a whole number reads like the integer.
            const double value = key.DoubleValue();
            if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
                return QString::number(qint64(value));
            return key.StringValue();
        }
        case Variant::TypeObject:
            // Objects compare by identity.
            return QStringLiteral("\x01obj:") + QString::number(quintptr(key.ObjectValue().get()), 16);
        default:
            if (key.IsArray())
                return QStringLiteral("\x01arr:") + QString::number(quintptr(key.ArrayValue().get()), 16);
            return key.StringValue();
    }
}

KeyIndex::KeyIndex(std::function<QString(int row)> keyTextOfRow, std::function<int()> rowCount)
    : eoKeyTextOfRow(std::move(keyTextOfRow)), eoRowCount(std::move(rowCount)) {}

void KeyIndex::Attach(QAbstractItemModel* model, int column) {
    if (!model)
        return;
    auto changed = [this] { ModelChanged(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, changed);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, changed);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [this, column](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
                         if (column >= 0) {
                             if (column < topLeft.column() || column > bottomRight.column())
                                 return;
                             if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) &&
                                 !roles.contains(Qt::EditRole))
                                 return;
                         }
                         ModelChanged();
                     });
}

void KeyIndex::ModelChanged() {
    if (eiSuspended == 0)
        ebValid = false;
}

void KeyIndex::Note(int row, const QString& text) {
    const size_t hash = FoldedHash(text);
    for (auto it = eoFirstRow.constFind(hash); it != eoFirstRow.cend() && it.key() == hash; ++it)
        if (QString::compare(eoKeyTextOfRow(*it), text, Qt::CaseInsensitive) == 0)
            return;
    eoFirstRow.insert(hash, row);
}

void KeyIndex::Rebuild() {
    eoFirstRow.clear();
    const int count = eoRowCount();
    eoFirstRow.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QString text = eoKeyTextOfRow(row);
        if (!text.isEmpty())
            Note(row, text);
    }
    ebValid = true;
}

int KeyIndex::FirstRow(const QString& lookupText) {
    if (lookupText.isEmpty())
        return -1;
    if (!ebValid)
        Rebuild();
    const size_t hash = FoldedHash(lookupText);
    for (auto it = eoFirstRow.constFind(hash); it != eoFirstRow.cend() && it.key() == hash; ++it)
        if (QString::compare(eoKeyTextOfRow(*it), lookupText, Qt::CaseInsensitive) == 0)
            return *it;
    return -1;
}

void KeyIndex::NoteAppended(int row, const QString& lookupText) {
    if (!ebValid || row != eoRowCount() - 1) {
        ebValid = false;
        return;
    }
    if (!lookupText.isEmpty())
        Note(row, lookupText);
}

void KeyIndex::NoteAppendedRows(int firstRow, const QStringList& lookupTexts) {
    if (firstRow + int(lookupTexts.size()) != eoRowCount()) {
        ebValid = false;
        return;
    }
    if (!ebValid) {
        if (firstRow != 0)
            return;
        eoFirstRow.clear();
        eoFirstRow.reserve(lookupTexts.size());
        ebValid = true;
    }
    for (int i = 0; i < lookupTexts.size(); ++i)
        if (!lookupTexts.at(i).isEmpty())
            Note(firstRow + i, lookupTexts.at(i));
}

}  // namespace ListsInternal
