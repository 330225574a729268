#pragma once

#include "core/values/CListedValues.h"

#include <QString>
#include <utility>
#include <vector>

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

// The changes of one section.
struct Section {
    bool deleted = false;  // the section goes (nothing else is set)
    bool added = false;    // the section is new: made where it is missing, also empty
    // The store's whole section, for a section changed as a whole; else null.
    CListedValuesRef whole;
    std::vector<std::pair<QString, QString>> set;  // key, value: in the store's order
    std::vector<QString> deletedKeys;
};

// What the store's section changed against the read one. `base` or `store`
// null: that side lacks the section; `createdByRead`: only a read made the
// store's.
Section Of(const CListedValues* base, const CListedValues* store, bool createdByRead);

// The section `target` (null: missing) with the changes written onto it: a
// set key takes its place where it is and goes to the end where it is new;
// everything else stays as it is, in its place and order. Null where the
// section is gone (or was missing and the changes make none).
CListedValuesRef Apply(const Section& changes, const CListedValues* target);

}  // namespace SettingsChanges
