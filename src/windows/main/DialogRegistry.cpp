/*
 * Holds two process-wide factory tables, each a function-local static made on first use. Register
 * replaces a key's factory or appends a new entry, Find searches the list linearly under the
 * folded key, and Dialog calls the factory it finds.
 */
#include "DialogRegistry.h"

DialogRegistry& DialogRegistry::Settings() {
    static DialogRegistry registry;
    return registry;
}

DialogRegistry& DialogRegistry::Tasks() {
    static DialogRegistry registry;
    return registry;
}

void DialogRegistry::Register(const QString& key, Factory factory) {
    const QString folded = key.toLower();
    // Keys are folded here and in Find, so "Enable" and "enable" share one entry, and registering
    // again keeps the entry's first position.
    for (Entry& entry : eaEntries) {
        if (entry.Key == folded) {
            entry.Make = std::move(factory);
            return;
        }
    }
    eaEntries.append(Entry{folded, std::move(factory)});
}

void DialogRegistry::Unregister(const QString& key) {
    const QString folded = key.toLower();
    eaEntries.removeIf([&folded](const Entry& entry) { return entry.Key == folded; });
}

void DialogRegistry::Clear() {
    eaEntries.clear();
}

const DialogRegistry::Entry* DialogRegistry::Find(const QString& key) const {
    if (key.isEmpty())
        return nullptr;
    const QString folded = key.toLower();
    // An entry whose factory is empty counts as absent, so Contains is false for it.
    for (const Entry& entry : eaEntries) {
        if (entry.Key == folded)
            return entry.Make ? &entry : nullptr;
    }
    return nullptr;
}

bool DialogRegistry::Contains(const QString& key) const {
    return Find(key) != nullptr;
}

QStringList DialogRegistry::Keys() const {
    QStringList keys;
    for (const Entry& entry : eaEntries) keys << entry.Key;
    return keys;
}

QWidget* DialogRegistry::Dialog(const QString& key) const {
    const Entry* entry = Find(key);
    // The factory receives the key as the caller wrote it, not the folded one.
    return entry ? entry->Make(key) : nullptr;
}
