#include "ListKeyIndex.h"

#include <QAbstractItemModel>
#include <cmath>

namespace ListsInternal {

QString KeyLookupText(const Variant& key) {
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
            return key.StringValue().toCaseFolded();
        }
        case Variant::TypeObject:
            // Objects compare by identity.
            return QStringLiteral("\x01obj:") + QString::number(quintptr(key.ObjectValue().get()), 16);
        default:
            if (key.IsArray())
                return QStringLiteral("\x01arr:") + QString::number(quintptr(key.ArrayValue().get()), 16);
            return key.StringValue().toCaseFolded();
    }
}

KeyIndex::KeyIndex(std::function<QString(int row)> keyTextOfRow, std::function<int()> rowCount)
    : eoKeyTextOfRow(std::move(keyTextOfRow)), eoRowCount(std::move(rowCount)) {}

void KeyIndex::Attach(QAbstractItemModel* model) {
    if (!model)
        return;
    auto changed = [this] { ModelChanged(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, changed);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, changed);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged, changed);
}

void KeyIndex::ModelChanged() {
    if (eiSuspended == 0)
        ebValid = false;
}

void KeyIndex::Rebuild() {
    eoFirstRow.clear();
    const int count = eoRowCount();
    eoFirstRow.reserve(count);
    // QHash::insert replaces: walking back to front leaves the first holder.
    for (int row = count - 1; row >= 0; --row) {
        const QString text = eoKeyTextOfRow(row);
        if (!text.isEmpty())
            eoFirstRow.insert(text, row);
    }
    ebValid = true;
}

int KeyIndex::FirstRow(const QString& lookupText) {
    if (lookupText.isEmpty())
        return -1;
    if (!ebValid)
        Rebuild();
    return eoFirstRow.value(lookupText, -1);
}

void KeyIndex::NoteAppended(int row, const QString& lookupText) {
    if (!ebValid || row != eoRowCount() - 1) {
        ebValid = false;
        return;
    }
    if (!lookupText.isEmpty() && !eoFirstRow.contains(lookupText))
        eoFirstRow.insert(lookupText, row);
}

}  // namespace ListsInternal
