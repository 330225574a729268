#include "core/values/modJSON.h"

#include <limits>
#include <unordered_map>

#include "core/values/Exceptions.h"
#include "core/values/TextCodec.h"

namespace modJSON {

namespace {

// Thrown inside a conversion that nests deeper than MaxDepth; the public entry
// points turn it into "no result".
struct DepthExceeded {};

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A U+FEFF a string starts with is one of its characters, not a byte order
// mark to drop (as QString::fromUtf8 alone would).
QString FromUtf8(const std::string& text) {
    static const TextCodec::Decoder utf8("UTF-8");
    return utf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// An integer that Int64 can hold: signed integers, and unsigned ones up to the
// Int64 maximum. Larger unsigned numbers read as Double.
bool IsInt64(const JSON& value) {
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

void AppendItems(JSON& item, const CNamedValues& list, int depth);

JSON ToJSON(const CNamedValues& list, int depth) {
    JSON object = JSON::object();
    AppendItems(object, list, depth);
    return object;
}

JSON ValueToJSON(const Variant& value, int depth) {
    if (const auto nested = value.ObjectAs<CNamedValues>())
        return ToJSON(*nested, depth + 1);
    if (value.IsArray())
        return JSON_ConvertArrayToJSON(value);
    switch (value.Kind()) {
        case Variant::TypeNil:
        case Variant::TypeObject:
            return nullptr;
        case Variant::TypeText:
            return Utf8(value.StringValue());
        case Variant::TypeInt32:
        case Variant::TypeInt64:
            return value.Int64Value();
        case Variant::TypeSingle:
        case Variant::TypeDouble:
        case Variant::TypeCurrency:
            return value.DoubleValue();
        case Variant::TypeBoolean:
            return value.BooleanValue();
        default:
            // Dates and colours go as their storage text.
            return Utf8(value.StringValue());
    }
}

void AppendItems(JSON& item, const CNamedValues& list, int depth) {
    if (depth > MaxDepth)
        throw DepthExceeded{};
    if (item.is_null())
        item = JSON::object();
    // The count is read anew at every step, as the list may be a subclass.
    for (qint64 i = 0; i < list.Count(); ++i) item[Utf8(list.Name(i))] = ValueToJSON(list.Value(i), depth);
}

Variant ArrayFromJSON(const JSON& item);

CNamedValuesRef FromJSON(const JSON& item, int depth) {
    if (depth > MaxDepth)
        throw DepthExceeded{};
    auto list = std::make_shared<CNamedValues>();
    if (item.is_array()) {
        // Arrays have no member names: only an empty one reads as a list.
        if (!item.empty())
            throw TypeMismatchException(QStringLiteral("JSON-Array statt JSON-Objekt"));
        return list;
    }
    if (!item.is_object())
        throw TypeMismatchException(QStringLiteral("JSON-Wert ist kein Objekt"));
    for (const auto& [key, value] : item.items()) {
        if (key.empty())
            continue;
        const QString name = FromUtf8(key);
        if (value.is_object())
            list->Append(name, Variant(FromJSON(value, depth + 1)), false);
        else if (value.is_array())
            list->Append(name, ArrayFromJSON(value), false);
        else if (value.is_string())
            list->Append(name, Variant(FromUtf8(value.get_ref<const std::string&>())), false);
        else if (IsInt64(value))
            list->Append(name, Variant(value.get<qint64>()), false);
        else if (value.is_number())
            list->Append(name, Variant(value.get<double>()), false);
        else if (value.is_boolean())
            list->Append(name, Variant(value.get<bool>()), false);
        else
            list->Append(name, Variant(), false);
    }
    return list;
}

Variant ArrayFromJSON(const JSON& item) {
    if (!item.is_array() || item.empty())
        return {};
    const JSON& first = item.front();
    if (IsInt64(first))
        return Variant::Array(*JSON_ConvertJSONToIntegerArray(item));
    if (first.is_string())
        return Variant::Array(*JSON_ConvertJSONToStringArray(item));
    return {};
}

// The member names of one object read so far, to find a repeated one:
// scanned while there are few, hashed from kScanLimit on.
class MemberNames {
public:
    // The name's position; -1 for a new name.
    qint64 Find(const std::string& name) const {
        if (eoHash) {
            const auto it = eoHash->find(name);
            return it == eoHash->end() ? -1 : it->second;
        }
        for (std::size_t i = 0; i < eaKeys.size(); ++i)
            if (eaKeys[i] == name)
                return qint64(i);
        return -1;
    }
    void Add(const std::string& name) {
        eaKeys.push_back(name);
        if (eoHash) {
            eoHash->emplace(name, qint64(eaKeys.size()) - 1);
        } else if (eaKeys.size() >= kScanLimit) {
            eoHash = std::make_unique<std::unordered_map<std::string, qint64>>();
            for (std::size_t i = 0; i < eaKeys.size(); ++i) eoHash->emplace(eaKeys[i], qint64(i));
        }
    }

private:
    static constexpr std::size_t kScanLimit = 8;
    std::vector<std::string> eaKeys;
    std::unique_ptr<std::unordered_map<std::string, qint64>> eoHash;
};

// Builds the item from nlohmann's SAX events. An object's members go to the
// back of its ordered map directly; MemberNames finds a repeated name.
class Builder final : public nlohmann::json_sax<JSON> {
public:
    Builder(int maxDepth, JSON* root) : eiMaxDepth(maxDepth), eoRoot(root) {}

    bool TooDeep() const { return ebTooDeep; }

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t& value) override { return Put(JSON::binary(std::move(value))); }

    bool start_object(std::size_t) override { return Open(JSON::object()); }
    bool key(string_t& name) override {
        Level& level = eaLevels.back();
        auto& members = static_cast<Members&>(level.Item->get_ref<JSON::object_t&>());
        qint64 position = level.Names.Find(name);
        if (position < 0) {
            position = qint64(members.size());
            level.Names.Add(name);
            members.emplace_back(std::move(name), nullptr);
        }
        eoTarget = &members[std::size_t(position)].second;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JSON::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    using Members = JSON::object_t::Container;

    struct Level {
        JSON* Item;
        MemberNames Names;
    };

    // Where the next value goes: the root, the member named last, or the
    // back of the open array.
    JSON* Slot() {
        if (eaLevels.empty())
            return eoRoot;
        JSON* item = eaLevels.back().Item;
        if (item->is_array()) {
            item->get_ref<JSON::array_t&>().emplace_back();
            return &item->get_ref<JSON::array_t&>().back();
        }
        return eoTarget;
    }
    template <typename T>
    bool Put(T&& value) {
        *Slot() = JSON(std::forward<T>(value));
        return true;
    }
    bool Open(JSON&& container) {
        if (int(eaLevels.size()) >= eiMaxDepth) {
            ebTooDeep = true;
            return false;
        }
        JSON* slot = Slot();
        *slot = std::move(container);
        eaLevels.push_back(Level{slot, {}});
        return true;
    }
    bool Close() {
        eaLevels.pop_back();
        return true;
    }

    int eiMaxDepth;
    JSON* eoRoot;
    JSON* eoTarget = nullptr;
    bool ebTooDeep = false;
    std::vector<Level> eaLevels;
};

// Builds the list from nlohmann's SAX events by the reading rules: members
// with an empty name dropped, a repeated name keeping its first place with the
// last value, arrays typed by their first element (elements of another kind,
// and containers inside arrays, skipped).
class ListBuilder final : public nlohmann::json_sax<JSON> {
public:
    explicit ListBuilder(int maxDepth) : eiMaxDepth(maxDepth) {}

    bool TooDeep() const { return ebTooDeep; }
    CNamedValuesRef Result() const { return eoResult; }

    bool null() override { return Put(Variant(), Kind::Other); }
    bool boolean(bool value) override { return Put(Variant(value), Kind::Other); }
    bool number_integer(number_integer_t value) override { return Put(Variant(qint64(value)), Kind::Integer); }
    bool number_unsigned(number_unsigned_t value) override {
        if (value <= quint64(std::numeric_limits<qint64>::max()))
            return Put(Variant(qint64(value)), Kind::Integer);
        return Put(Variant(double(value)), Kind::Other);
    }
    bool number_float(number_float_t value, const string_t&) override { return Put(Variant(value), Kind::Other); }
    bool string(string_t& value) override { return Put(Variant(FromUtf8(value)), Kind::Text); }
    bool binary(binary_t&) override { return Put(Variant(), Kind::Other); }

    bool start_object(std::size_t) override {
        bool own = false;
        if (!Enter(&own))
            return false;
        if (own)
            eaLevels.push_back(Level{std::make_shared<CNamedValues>()});
        return true;
    }
    bool key(string_t& name) override {
        if (eiSkip > 0)
            return true;
        Level& level = eaLevels.back();
        level.Drop = name.empty();
        if (level.Drop)
            return true;
        level.Position = level.Names.Find(name);
        if (level.Position < 0) {
            level.Name = FromUtf8(name);
            level.Names.Add(name);
        }
        return true;
    }
    bool end_object() override {
        Level done;
        if (!Leave(&done))
            return true;
        if (eaLevels.empty()) {
            eoResult = done.List;
            return true;
        }
        return Store(Variant(done.List));
    }
    bool start_array(std::size_t) override {
        if (eaLevels.empty())
            return false;  // the text must be an object
        bool own = false;
        if (!Enter(&own))
            return false;
        if (own)
            eaLevels.push_back(Level{nullptr, true});
        return true;
    }
    bool end_array() override {
        Level done;
        if (!Leave(&done))
            return true;
        if (done.ArrayKind == Kind::Integer)
            return Store(Variant::Array(done.Integers));
        if (done.ArrayKind == Kind::Text)
            return Store(Variant::Array(done.Texts));
        return Store(Variant());
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Kind { None, Integer, Text, Other };

    struct Level {
        CNamedValuesRef List;  // an object's list; null for an array
        bool IsArray = false;
        // Object: the member being read.
        QString Name;
        qint64 Position = -1;  // of a repeated name, else -1
        bool Drop = false;     // empty name
        MemberNames Names;
        // Array: the kind its first element set, and its elements.
        Kind ArrayKind = Kind::None;
        QList<qint64> Integers;
        QStringList Texts;
    };

    bool InArray() const { return !eaLevels.empty() && eaLevels.back().IsArray; }
    // Opens a container: false beyond the depth limit; *own false for one
    // passed over. A container inside an array is passed over with all it
    // holds, and types its array as Other when it comes first.
    bool Enter(bool* own) {
        if (eiDepth >= eiMaxDepth) {
            ebTooDeep = true;
            return false;
        }
        ++eiDepth;
        *own = eiSkip == 0 && !InArray();
        if (!*own) {
            if (eiSkip == 0 && eaLevels.back().ArrayKind == Kind::None)
                eaLevels.back().ArrayKind = Kind::Other;
            ++eiSkip;
        }
        return true;
    }
    // Closes a container: false for one passed over, else its level.
    bool Leave(Level* done) {
        --eiDepth;
        if (eiSkip > 0) {
            --eiSkip;
            return false;
        }
        *done = std::move(eaLevels.back());
        eaLevels.pop_back();
        return true;
    }
    bool Put(Variant&& value, Kind kind) {
        if (eiSkip > 0)
            return true;
        if (eaLevels.empty())
            return false;  // the text must be an object
        Level& level = eaLevels.back();
        if (!level.IsArray)
            return Store(std::move(value));
        if (level.ArrayKind == Kind::None)
            level.ArrayKind = kind;
        if (kind == level.ArrayKind) {
            if (kind == Kind::Integer)
                level.Integers.append(value.Int64Value());
            else if (kind == Kind::Text)
                level.Texts.append(value.StringValue());
        }
        return true;
    }
    // The value of the member being read in the object on top.
    bool Store(Variant&& value) {
        Level& level = eaLevels.back();
        if (level.IsArray) {
            // A container closed inside an array was skipped; nothing to store.
            return true;
        }
        if (level.Drop)
            return true;
        if (level.Position >= 0)
            level.List->Value(level.Position, value);
        else
            level.List->Append(level.Name, value, false);
        return true;
    }

    int eiMaxDepth;
    int eiDepth = 0;
    int eiSkip = 0;  // open containers being passed over
    bool ebTooDeep = false;
    std::vector<Level> eaLevels;
    CNamedValuesRef eoResult;
};

}  // namespace

ParseResult JSON_ParseToNamedValues(const char* text, qsizetype size, int maxDepth, CNamedValuesRef* out) {
    ListBuilder builder(maxDepth);
    const bool ok = JSON::sax_parse(text, text + size, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok || !builder.Result())
        return builder.TooDeep() ? ParseResult::TooDeep : ParseResult::Invalid;
    *out = builder.Result();
    return ParseResult::Ok;
}

ParseResult JSON_Parse(const char* text, qsizetype size, int maxDepth, JSON* out) {
    JSON root;
    Builder builder(maxDepth, &root);
    const bool ok = JSON::sax_parse(text, text + size, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok)
        return builder.TooDeep() ? ParseResult::TooDeep : ParseResult::Invalid;
    *out = std::move(root);
    return ParseResult::Ok;
}

JSON JSON_ConvertNamedValuesToJSON(const CNamedValues* list) {
    if (!list)
        return nullptr;
    try {
        return ToJSON(*list, 1);
    } catch (const DepthExceeded&) {
        return nullptr;
    }
}

bool JSON_AppendNamedValues(JSON* item, const CNamedValues* list) {
    if (!item || !list)
        return false;
    try {
        AppendItems(*item, *list, 1);
    } catch (const DepthExceeded&) {
        return false;
    }
    return true;
}

JSON JSON_ConvertArrayToJSON(const Variant& value) {
    const VariantArrayRef items = value.ArrayValue();
    if (!items)
        return nullptr;
    const int elementKind = value.Kind() - Variant::TypeArray;
    if (elementKind == Variant::TypeInt32 || elementKind == Variant::TypeInt64) {
        QList<qint64> numbers;
        numbers.reserve(items->size());
        for (const Variant& element : std::as_const(*items)) numbers.append(element.Int64Value());
        return JSON_ConvertArrayToJSON(numbers);
    }
    if (elementKind == Variant::TypeText) {
        QStringList texts;
        texts.reserve(items->size());
        for (const Variant& element : std::as_const(*items)) texts.append(element.StringValue());
        return JSON_ConvertArrayToJSON(texts);
    }
    return nullptr;
}

JSON JSON_ConvertArrayToJSON(const QList<qint64>& numbers) {
    JSON array = JSON::array();
    for (const qint64 number : numbers) array.push_back(number);
    return array;
}

JSON JSON_ConvertArrayToJSON(const QStringList& texts) {
    JSON array = JSON::array();
    for (const QString& text : texts) array.push_back(Utf8(text));
    return array;
}

CNamedValuesRef JSON_ConvertJSONToNamedValues(const JSON& item) {
    if (item.is_null())
        return nullptr;
    try {
        return FromJSON(item, 1);
    } catch (const DepthExceeded&) {
        return nullptr;
    }
}

Variant JSON_ConvertJSONToArray(const JSON& item) {
    return ArrayFromJSON(item);
}

std::optional<QList<qint64>> JSON_ConvertJSONToIntegerArray(const JSON& item) {
    if (item.is_null())
        return std::nullopt;
    QList<qint64> numbers;
    if (item.is_array()) {
        for (const JSON& element : item) {
            if (IsInt64(element))
                numbers.append(element.get<qint64>());
        }
    }
    return numbers;
}

std::optional<QStringList> JSON_ConvertJSONToStringArray(const JSON& item) {
    if (item.is_null())
        return std::nullopt;
    QStringList texts;
    if (item.is_array()) {
        for (const JSON& element : item) {
            if (element.is_string())
                texts.append(FromUtf8(element.get_ref<const std::string&>()));
        }
    }
    return texts;
}

}  // namespace modJSON
