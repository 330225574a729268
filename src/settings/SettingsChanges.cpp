/*
 * Measures what a store changed in one section against the base it loaded, and replays that change
 * onto another copy of the section. Of compares only counted items, leaving remembered defaults
 * out, and reports one of three things: the section deleted, per-key sets and deletions, or (where
 * a key repeats) the whole section. Apply builds a new list from the target plus those changes,
 * and returns null where the section ends up gone. Keys match without regard to letter case.
 */
#include "settings/SettingsChanges.h"

#include <QHash>

namespace SettingsChanges {

namespace {

// Tag of an item kept as a remembered default; such items take part in no comparison.
constexpr qint64 kRememberedDefault = 3;

// The items of a section that count (remembered defaults left out), by
// position.
std::vector<qint64> Counted(const CListedValues* items) {
    std::vector<qint64> positions;
    if (!items)
        return positions;
    positions.reserve(size_t(items->Count()));
    // Last() is the highest position, so the bound is inclusive; a null list yields no positions.
    for (qint64 j = 0; j <= items->Last(); ++j) {
        if (items->Tag(j) != kRememberedDefault)
            positions.push_back(j);
    }
    return positions;
}

// The counted items by their lower-case key; false when a key is there twice.
bool ByKey(const CListedValues& items, const std::vector<qint64>& positions, QHash<QString, qint64>& keys) {
    keys.reserve(qsizetype(positions.size()));
    for (const qint64 j : positions) {
        const qsizetype before = keys.size();
        keys.insert(items.Name(j).toLower(), j);
        // An unchanged size means the lower-cased key was already there, as with "Key" and "key".
        if (keys.size() == before)
            return false;
    }
    return true;
}

// Whether both hold the same counted items in the same order.
bool SameItems(const CListedValues& base, const std::vector<qint64>& inBase, const CListedValues& store,
               const std::vector<qint64>& inStore) {
    if (inBase.size() != inStore.size())
        return false;
    for (size_t i = 0; i < inBase.size(); ++i) {
        if (base.Name(inBase[i]) != store.Name(inStore[i]) ||
            base.Value(inBase[i]).StringValue() != store.Value(inStore[i]).StringValue())
            return false;
    }
    return true;
}

}  // namespace

Section Of(const CListedValues* base, const CListedValues* store, bool createdByRead) {
    Section changes;
    const std::vector<qint64> inStore = Counted(store);
    // A section that a read made and that holds only remembered defaults counts as absent, so it
    // deletes the base's section.
    if (!store || (inStore.empty() && createdByRead)) {
        // Gone, or only a read made it: the section the base had is gone.
        changes.deleted = base != nullptr;
        return changes;
    }
    const std::vector<qint64> inBase = Counted(base);
    if (base && SameItems(*base, inBase, *store, inStore))
        return changes;
    changes.added = !base;
    QHash<QString, qint64> storeKeys;
    QHash<QString, qint64> baseKeys;
    // With a repeated key no per-key difference is defined, so the store's counted items replace
    // the section whole.
    if (!ByKey(*store, inStore, storeKeys) || (base && !ByKey(*base, inBase, baseKeys))) {
        changes.whole = std::make_shared<CListedValues>();
        changes.whole->Reserve(qint64(inStore.size()));
        for (const qint64 j : inStore)
            changes.whole->Append(store->Name(j), ::Variant(store->Value(j).StringValue()), false);
        return changes;
    }
    for (const qint64 j : inStore) {
        const QString value = store->Value(j).StringValue();
        const auto found = baseKeys.constFind(store->Name(j).toLower());
        // Base a=1,b=2 against store a=1,b=3,c=4 sets b=3 and c=4; a base key the store lacks is
        // deleted below.
        if (found == baseKeys.constEnd() || base->Value(*found).StringValue() != value)
            changes.set.emplace_back(store->Name(j), value);
    }
    for (const qint64 j : inBase) {
        if (!storeKeys.contains(base->Name(j).toLower()))
            changes.deletedKeys.push_back(base->Name(j));
    }
    return changes;
}

CListedValuesRef Apply(const Section& changes, const CListedValues* target) {
    if (changes.deleted)
        return nullptr;
    // Keys deleted from a section that is gone leave nothing to do.
    if (!target && !changes.added && !changes.whole && changes.set.empty())
        return nullptr;
    auto items = std::make_shared<CListedValues>();
    if (changes.whole) {
        // A whole section ignores what the target holds.
        items->AppendValues(changes.whole.get(), false, false);
        return items;
    }
    if (target)
        items->AppendValues(target, false, false);
    for (const auto& [key, value] : changes.set)
        items->Change(key, ::Variant(value), true);
    for (const QString& key : changes.deletedKeys)
        items->DeleteByName(key);
    return items;
}

}  // namespace SettingsChanges
