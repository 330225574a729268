#pragma once

#include <QString>
#include <QtGlobal>

// German terms of school administration in the form that fits a count.
//
// A fixed table of 142 nouns (singular and plural) plus two rules for
// compounds the table does not hold ("...aufgabe" adds "n", "...bewertung"
// adds "en"). Five person terms (Anwärter, Benutzer, Lehrer, Schüler, Student)
// also have gender-inclusive forms with "/in" and "/innen".
//
// A caller's term matches a table term when both are equal without regard to
// letter case (umlauts included); a match is written as the table writes it,
// a term that matches nothing keeps the caller's writing. No state; safe from
// any thread.
namespace modBegriff {

// The form of the term for the count. Only the count 1 selects the singular;
// 0, negative counts and counts above 1 select the plural.
//
// Count 1:
//  - inclusive false: the caller's term unchanged (no table is consulted), or
//    the empty text when emptyWhenNotFound is true;
//  - inclusive true: the singular inclusive form of a person term ("Schüler"
//    and "Schueler" give "Schüler/in", "Student" gives "Student/in"),
//    "Undo" gives "Widerrufen", "Lehrperson" gives the caller's term even when
//    emptyWhenNotFound is true; any other term gives the caller's term or, with
//    emptyWhenNotFound, the empty text.
// Any other count:
//  - a table term gives its plural; for a person term inclusive chooses
//    between "Schüler/innen" and "Schüler";
//  - otherwise a term ending in "aufgabe" gets "n", one ending in "bewertung"
//    gets "en" (appended to the caller's writing);
//  - otherwise the caller's term, or the empty text with emptyWhenNotFound.
QString Begriff_Plural(const QString& term, bool inclusive, qint64 count, bool emptyWhenNotFound);
QString Begriff_Plural(const QString& term, bool inclusive, qint64 count);

}  // namespace modBegriff
