#include "settings/SettingsChanges.h"

#include "settings/CSettings.h"

#include <QHash>

namespace SettingsChanges {

namespace {

constexpr qint64 kRememberedDefault = 3;

// The items of a section that count (remembered defaults left out), by
// position.
std::vector<qint64> Counted(const CListedValues& items) {
    std::vector<qint64> positions;
    positions.reserve(size_t(items.Count()));
    for (qint64 j = 0; j <= items.Last(); ++j) {
        if (items.Tag(j) != kRememberedDefault)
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

CListedValuesRef WholeCopy(const CListedValues& items, const std::vector<qint64>& positions) {
    auto copy = std::make_shared<CListedValues>();
    copy->Reserve(qint64(positions.size()));
    for (const qint64 j : positions)
        copy->Append(items.Name(j), ::Variant(items.Value(j).StringValue()), false);
    return copy;
}

}  // namespace

List Of(CSettings& base, CSettings& store) {
    List changes;
    const qint64 storeCount = store.Section_Count();
    for (qint64 i = 0; i < storeCount; ++i) {
        const QString name = store.Section_Name(i);
        CListedValuesRef items = store.Section_Find(name);
        if (!items)
            items = std::make_shared<CListedValues>();  // a section without a list holds nothing
        const std::vector<qint64> inStore = Counted(*items);
        const CListedValuesRef before = base.Section_Find(name);
        Section section;
        section.name = name;
        if (inStore.empty() && store.Section_CreatedByRead(i)) {
            // Only a read made it: the section the base had is gone.
            if (!before)
                continue;
            section.deleted = true;
            changes.sections.push_back(std::move(section));
            continue;
        }
        const std::vector<qint64> inBase = before ? Counted(*before) : std::vector<qint64>();
        if (before && SameItems(*before, inBase, *items, inStore))
            continue;
        section.added = !before;
        QHash<QString, qint64> storeKeys;
        QHash<QString, qint64> baseKeys;
        if (!ByKey(*items, inStore, storeKeys) || (before && !ByKey(*before, inBase, baseKeys))) {
            section.whole = WholeCopy(*items, inStore);
            changes.sections.push_back(std::move(section));
            continue;
        }
        for (const qint64 j : inStore) {
            const QString value = items->Value(j).StringValue();
            const auto found = baseKeys.constFind(items->Name(j).toLower());
            if (found == baseKeys.constEnd() || before->Value(*found).StringValue() != value)
                section.set.emplace_back(items->Name(j), value);
        }
        for (const qint64 j : inBase) {
            if (!storeKeys.contains(before->Name(j).toLower()))
                section.deletedKeys.push_back(before->Name(j));
        }
        changes.sections.push_back(std::move(section));
    }
    const qint64 baseCount = base.Section_Count();
    for (qint64 i = 0; i < baseCount; ++i) {
        const QString name = base.Section_Name(i);
        if (!store.Section_Find(name)) {
            Section section;
            section.name = name;
            section.deleted = true;
            changes.sections.push_back(std::move(section));
        }
    }
    return changes;
}

void Apply(const List& changes, CSettings& target) {
    for (const Section& section : changes.sections) {
        if (section.deleted) {
            target.Section_Delete(section.name);
            continue;
        }
        CListedValuesRef items = target.Section_Find(section.name);
        if (!items) {
            // Keys deleted from a section that is gone leave nothing to do.
            if (!section.added && !section.whole && section.set.empty())
                continue;
            items = target.Section_Add(section.name);
        }
        if (section.whole) {
            items->AppendValues(section.whole.get(), true, false);
            continue;
        }
        for (const auto& [key, value] : section.set)
            items->Change(key, ::Variant(value), true);
        for (const QString& key : section.deletedKeys)
            items->DeleteByName(key);
    }
}

}  // namespace SettingsChanges
