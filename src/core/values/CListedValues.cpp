#include "core/values/CListedValues.h"

#include "core/values/Exceptions.h"

namespace {

void CheckIndex(qint64 index, qsizetype size) {
    if (index < 0 || index >= qint64(size))
        throw OutOfBoundsException(QStringLiteral("Index %1 außerhalb der Liste (0 bis %2)").arg(index).arg(size - 1));
}

// Readers give the default for a negative index, raise past the end.
template <class T>
T ReadColumn(const QList<T>& column, qint64 index) {
    if (index < 0)
        return T();
    CheckIndex(index, column.size());
    return column.at(index);
}

template <class T>
void WriteColumn(QList<T>& column, qint64 index, const T& value) {
    CheckIndex(index, column.size());
    column[index] = value;
}

}  // namespace

CListedValues::CListedValues(const QStringList& lines) {
    AppendLines(lines);
}

void CListedValues::Append(const QString& name, const ::Variant& value, bool unique) {
    Append(name, value, ::Variant(), QString(), 0, unique);
}

void CListedValues::Append(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                           qint64 tag, bool unique) {
    if (unique && PosOfName(name) >= 0)
        return;
    CNamedValues::Append(name, value, false);
    eaTags.append(tag);
    eaTexts.append(text);
    eaVariants.append(variant);
    eaFloats.append(0.0);
}

void CListedValues::AppendWhere(const QString& name, const QString& text, const ::Variant& value) {
    Append(name, value, ::Variant(), text, 0, false);
}

void CListedValues::AppendValues(const CListedValues* source, bool clearFirst, bool unique) {
    if (clearFirst)
        Clear();
    if (!source)
        return;
    const qint64 last = source->Last();
    for (qint64 i = 0; i <= last; ++i) {
        const QString name = source->Name(i);
        const ::Variant value = source->Value(i);
        const ::Variant variant = source->Variant(i);
        const QString text = source->Text(i);
        const qint64 tag = source->Tag(i);
        Append(name, value, variant, text, tag, unique);
    }
}

void CListedValues::Change(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                           qint64 tag, bool appendWhenMissing) {
    const qint64 position = PosOfName(name);
    if (position < 0) {
        if (appendWhenMissing)
            Append(name, value, variant, text, tag, false);
        return;
    }
    Value(position, value);
    Variant(position, variant);
    Text(position, text);
    Tag(position, tag);
}

void CListedValues::Clear() {
    CNamedValues::Clear();
    eaTags.clear();
    eaTexts.clear();
    eaVariants.clear();
    eaFloats.clear();
}

void CListedValues::Reserve(qint64 count) {
    if (count <= eaTags.size())
        return;
    CNamedValues::Reserve(count);
    eaTags.reserve(qsizetype(count));
    eaTexts.reserve(qsizetype(count));
    eaVariants.reserve(qsizetype(count));
    eaFloats.reserve(qsizetype(count));
}

void CListedValues::Delete(qint64 index) {
    if (index < 0 || index >= qint64(eaTags.size()))
        return;
    CNamedValues::Delete(index);
    eaTags.removeAt(index);
    eaTexts.removeAt(index);
    eaVariants.removeAt(index);
    eaFloats.removeAt(index);
}

void CListedValues::DeleteByText(const QString& text) {
    Delete(PosOfText(text));
}

void CListedValues::Insert(qint64 index, const QString& name, const ::Variant& value, bool unique) {
    Insert(index, name, value, ::Variant(), QString(), 0, unique);
}

void CListedValues::Insert(qint64 index, const QString& name, const ::Variant& value, const ::Variant& variant,
                           const QString& text, qint64 tag, bool unique) {
    // The base refuses a bad index before anything changes.
    if (index < 0 || index > Count())
        throw OutOfBoundsException(
            QStringLiteral("Einfügeposition %1 außerhalb der Liste (0 bis %2)").arg(index).arg(Count()));
    if (unique && PosOfName(name) >= 0)
        return;
    CNamedValues::Insert(index, name, value, false);
    eaTags.insert(index, tag);
    eaTexts.insert(index, text);
    eaVariants.insert(index, variant);
    eaFloats.insert(index, 0.0);
}

qint64 CListedValues::PosOfText(const QString& text) const {
    for (qsizetype i = 0; i < eaTexts.size(); ++i) {
        if (QString::compare(eaTexts.at(i), text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CListedValues::SortByName() {
    CNamedValues::SortByName(0);
}

void CListedValues::SortByText() {
    ApplyOrder(ArraySort::SortPermutation(eaTexts, ArraySort::TextLess));
    Buffer_Clear();
}

void CListedValues::SortByValue(qint64 kind) {
    CNamedValues::SortByValue(kind, 0);
}

QString CListedValues::TextOfValue(const ::Variant& value) const {
    const qint64 position = PosOfValue(value);
    return position < 0 ? QString() : Text(position);
}

double CListedValues::Float(qint64 index) const {
    return ReadColumn(eaFloats, index);
}

void CListedValues::Float(qint64 index, double value) {
    WriteColumn(eaFloats, index, value);
}

qint64 CListedValues::Tag(qint64 index) const {
    return ReadColumn(eaTags, index);
}

void CListedValues::Tag(qint64 index, qint64 value) {
    WriteColumn(eaTags, index, value);
}

QString CListedValues::Text(qint64 index) const {
    return ReadColumn(eaTexts, index);
}

void CListedValues::Text(qint64 index, const QString& value) {
    WriteColumn(eaTexts, index, value);
}

::Variant CListedValues::Variant(qint64 index) const {
    return ReadColumn(eaVariants, index);
}

void CListedValues::Variant(qint64 index, const ::Variant& value) {
    WriteColumn(eaVariants, index, value);
}

void CListedValues::ApplyOrder(const ArraySort::Permutation& order) {
    CNamedValues::ApplyOrder(order);
    ArraySort::ApplyPermutation(eaFloats, order);
    ArraySort::ApplyPermutation(eaTags, order);
    ArraySort::ApplyPermutation(eaTexts, order);
    ArraySort::ApplyPermutation(eaVariants, order);
}
