#pragma once

#include <QString>

// The term resolver the main window holds: replaces the term placeholders of
// a text by the terms of this program.
class CData {
public:
    // The term, unchanged.
    QString Begriff(const QString& term) const;
    // The text with "[adresse.sel.g]", "[adresse.sel.p]", "[begriff.erzm]" and
    // "[begriff.erzw]" replaced at every occurrence, letter case ignored; any
    // other bracketed text stays. The second argument is not used.
    QString Solve(const QString& text, const QString& second = {}) const;
};
