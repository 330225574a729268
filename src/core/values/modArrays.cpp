/*
 * Copies text arrays and finds a variant in a list by Variant::Compare, so a text matches another
 * text that differs only in case, and a number matches an equal number of another numeric kind.
 */
#include "core/values/modArrays.h"

#include "core/values/Exceptions.h"

namespace modArrays {

QStringList ArrayString_Copy(const QStringList& texts) {
    QStringList copy;
    copy.reserve(texts.size());
    for (const QString& text : texts) copy.append(text);
    return copy;
}

qint64 ArrayVariant_PosOf(const VariantList& items, const Variant& value) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).Compare(value) == 0)
            return i;
    }
    return -1;
}

qint64 ArrayVariant_PosOf(const VariantArrayRef& items, const Variant& value) {
    if (!items)
        throw NilObjectException(QStringLiteral("ArrayVariant_PosOf: kein Array"));
    return ArrayVariant_PosOf(*items, value);
}

}  // namespace modArrays
