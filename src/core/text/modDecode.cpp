/*
 * Each modDecode function forwards its arguments unchanged to the matching TextBasics function.
 * The static_assert keeps the two line-end escape constants identical.
 */
#include "core/text/modDecode.h"

#include <string_view>

#include "core/values/TextBasics.h"

namespace modDecode {

// Stops the build if the two escape texts ever differ.
static_assert(std::u16string_view(kLineEndEscape) == std::u16string_view(TextBasics::kLineEndEscape),
              "one escape for every stored value");

QString NativeLineEnd() {
    return TextBasics::NativeLineEnd();
}

QString Text_Encode(const QString& text) {
    return TextBasics::Text_Encode(text);
}

QString Text_Decode(const QString& text) {
    return TextBasics::Text_Decode(text);
}

QString Decode_TwoFields(const QString& text, QString& secondField, const QString& separator) {
    // Case-sensitive, so a letter separator matches only in its own case.
    return TextBasics::SplitFirstField(text, secondField, separator, Qt::CaseSensitive);
}

}  // namespace modDecode
