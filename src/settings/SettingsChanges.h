#pragma once

#include "core/values/CListedValues.h"

#include <QString>
#include <utility>
#include <vector>

class CSettings;

// What a settings store changed against the content it was read from, and
// that change written onto another content: a save that finds its file
// changed by someone else since the store read it keeps their changes and
// puts only its own on top.
//
// A change is measured by the values, not by how they came about: a key whose
// value differs from the read one, or that is new, is set; a key or section
// the read content had and the store no longer has is deleted; a section the
// read content lacked is added (also when it is empty). Names are found
// without regard to letter case, as the store finds them. Remembered defaults
// (item state 3) and sections that only a read created while they hold no
// value are no changes. A section that holds a key more than once (such as
// the "-" separators) on either side is changed as a whole: the store's
// section replaces the other content's one.
namespace SettingsChanges {

struct Section {
    QString name;
    bool deleted = false;  // the section goes (nothing else is set)
    bool added = false;    // the section is new: made where it is missing, also empty
    // The store's whole section, for a section changed as a whole; else null.
    CListedValuesRef whole;
    std::vector<std::pair<QString, QString>> set;  // key, value: in the store's order
    std::vector<QString> deletedKeys;
};

struct List {
    std::vector<Section> sections;
    bool IsEmpty() const { return sections.empty(); }
};

// What `store` changed against `base` (both read whole through their own
// Section_Find).
List Of(CSettings& base, CSettings& store);

// Writes the changes onto `target`: a set key takes its place where it is and
// goes to its section's end where it is new, a new section goes to the end;
// everything else of `target` stays as it is, in its place and order. The
// target's lists are changed directly (untracked).
void Apply(const List& changes, CSettings& target);

}  // namespace SettingsChanges
