#pragma once

#include <QStringList>

#include "core/values/Variant.h"

// Free functions on the platform's growable arrays.
namespace modArrays {

// A new array with the same texts in the same order; changing it leaves the
// original alone.
QStringList ArrayString_Copy(const QStringList& texts);

// Position of the first element that equals value by the variant comparison
// (Variant::Compare() == 0, texts ignoring case), searched from 0; -1 when none.
qint64 ArrayVariant_PosOf(const VariantList& items, const Variant& value);
// The same for an array held by reference; a nil array raises NilObjectException.
qint64 ArrayVariant_PosOf(const VariantArrayRef& items, const Variant& value);

}  // namespace modArrays
