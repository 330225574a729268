/*
 * Table-driven tests of modBegriff::Begriff_Plural. It returns the plural of a known German term
 * for a count, a gender-inclusive form of person terms when asked, and otherwise either the term
 * unchanged or an empty string. runCases feeds each Case through the four-argument form and traces
 * its inputs, so a failing row is named. The rows show that only a count of one is singular, that
 * lookup ignores case but answers in the table's spelling, and that some compound endings are
 * pluralised while the caller's prefix is kept.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/text/modBegriff.h"

using modBegriff::Begriff_Plural;

namespace {

// One row: the inputs in the order Begriff_Plural takes them, and the expected result as UTF-8.
struct Case {
    const char* term;
    bool inclusive;
    qint64 count;
    // When nothing matches, chooses an empty result instead of the term unchanged.
    bool emptyWhenNotFound;
    const char* expected;
};

void runCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term << " inclusive=" << c.inclusive << " count=" << c.count
                                        << " empty=" << c.emptyWhenNotFound);
        // Both texts go through fromUtf8 because the literals hold umlauts and ß.
        EXPECT_EQ(Begriff_Plural(QString::fromUtf8(c.term), c.inclusive, c.count, c.emptyWhenNotFound),
                  QString::fromUtf8(c.expected));
    }
}

}  // namespace

// Zero, negative counts and the smallest qint64 are plural just like 2 or 12; only exactly 1 gives
// the singular.
TEST(Begriff, OnlyCountOneIsSingular) {
    runCases({
        {"Datei", false, 1, false, "Datei"},
        {"Datei", false, 0, false, "Dateien"},
        {"Datei", false, 2, false, "Dateien"},
        {"Datei", false, 12, false, "Dateien"},
        {"Datei", false, -1, false, "Dateien"},
        {"Datei", false, std::numeric_limits<qint64>::min(), false, "Dateien"},
    });
    // The three-argument form never empties a term it does not know.
    EXPECT_EQ(Begriff_Plural("Schulreise", false, 2), "Schulreise");
    // Klasse is in the table, so the three-argument form does pluralise it.
    EXPECT_EQ(Begriff_Plural("Klasse", false, 2), "Klassen");
}

// One term per group of endings; emptyWhenNotFound is set, so a term missing from the table would
// show up as an empty result.
TEST(Begriff, EveryPluralGroupOfTheTable) {
    runCases({
        // followed by "e"
        {"Abgabetermin", false, 2, true, "Abgabetermine"},
        {"Förderziel", false, 2, true, "Förderziele"},
        {"Lernbericht-Lernziel", false, 2, true, "Lernbericht-Lernziele"},
        {"Wert", false, 2, true, "Werte"},
        // followed by "en"
        {"Änderung", false, 2, true, "Änderungen"},
        {"Lehrperson", false, 2, true, "Lehrpersonen"},
        {"Zuteilung", false, 2, true, "Zuteilungen"},
        {"Bewertung", false, 2, true, "Bewertungen"},
        // followed by "n"
        {"Adresse", false, 2, true, "Adressen"},
        {"Behörde", false, 2, true, "Behörden"},
        {"Zeile", false, 2, true, "Zeilen"},
        // "er", "s", "se"
        {"Kind", false, 2, true, "Kinder"},
        {"Korp", false, 2, true, "Korps"},
        {"Login", false, 2, true, "Logins"},
        {"Versäumnis", false, 2, true, "Versäumnisse"},
        {"Zeugnis", false, 2, true, "Zeugnisse"},
        // irregular
        {"ID", false, 2, true, "ID's"},
        {"Arzt", false, 2, true, "Ärzte"},
        {"Bewertungsanlass", false, 2, true, "Bewertungsanlässe"},
        {"Zeugniseintrag", false, 2, true, "Zeugniseinträge"},
        {"Wahlpflichtfach", false, 2, true, "Wahlpflichtfächer"},
        {"Schulhaus", false, 2, true, "Schulhäuser"},
        {"Freier Halbtag", false, 2, true, "Freie Halbtage"},
        {"Kriterium", false, 2, true, "Kriterien"},
        {"Lehrfirma", false, 2, true, "Lehrfirmen"},
        {"Positiver", false, 2, true, "Positive"},
        // two entries that differ only in ß and ss
        {"Verstoss", false, 2, true, "Verstösse"},
        {"Verstoß", false, 2, true, "Verstöße"},
    });
}

// Input "datei" gives "Dateien": the answer takes the table's capitalisation, not the caller's.
TEST(Begriff, MatchIgnoresCaseAndAnswersInTheTablesWriting) {
    runCases({
        {"datei", false, 3, false, "Dateien"},
        {"KLASSE", false, 2, false, "Klassen"},
        {"änderung", false, 2, false, "Änderungen"},
        {"ÄNDERUNG", false, 2, false, "Änderungen"},
        {"verstoß", false, 2, false, "Verstöße"},
        {"freier halbtag", false, 2, false, "Freie Halbtage"},
        {"schüler", true, 1, false, "Schüler/in"},
        {"SCHÜLER", true, 2, false, "Schüler/innen"},
    });
}

// With inclusive set, person terms get "/in" for a count of 1 and "/innen" otherwise. Schueler
// finds the umlaut form only in the singular, and Undo turns into a word of its own only for
// inclusive with count 1.
TEST(Begriff, PersonTermsAndTheInclusiveFlag) {
    runCases({
        {"Schüler", true, 1, false, "Schüler/in"},
        {"Schüler", true, 2, false, "Schüler/innen"},
        {"Schüler", false, 1, false, "Schüler"},
        {"Schüler", false, 2, false, "Schüler"},
        {"Schueler", true, 1, false, "Schüler/in"},
        {"Schueler", true, 2, false, "Schueler"},
        {"Schueler", true, 2, true, ""},
        {"Anwärter", true, 1, false, "Anwärter/in"},
        {"Anwärter", true, 0, false, "Anwärter/innen"},
        {"Anwärter", false, 0, false, "Anwärter"},
        {"Benutzer", true, 1, false, "Benutzer/in"},
        {"Benutzer", true, 5, false, "Benutzer/innen"},
        {"Lehrer", true, 1, false, "Lehrer/in"},
        {"Lehrer", true, 2, false, "Lehrer/innen"},
        {"Lehrer", false, 2, false, "Lehrer"},
        {"Student", false, 2, false, "Studenten"},
        {"Student", true, 2, false, "Studenten/innen"},
        {"Student", true, 1, false, "Student/in"},
        // Only person terms change with the flag.
        {"Klasse", true, 2, false, "Klassen"},
        {"Klasse", true, 1, true, ""},
        // "Lehrperson" stays as written, even with emptyWhenNotFound.
        {"Lehrperson", true, 1, false, "Lehrperson"},
        {"lehrPERSON", true, 1, true, "lehrPERSON"},
        {"Undo", true, 1, false, "Widerrufen"},
        {"Undo", false, 1, false, "Undo"},
        {"Undo", false, 2, false, "Undo"},
        {"Undo", true, 2, true, ""},
    });
}

// Count 1 with inclusive off returns even a known term unchanged or empty, which is why "datei"
// keeps its lower case here.
TEST(Begriff, CountOneWithoutInclusiveConsultsNoTable) {
    runCases({
        {"Datei", false, 1, true, ""},
        {"Schüler", false, 1, true, ""},
        {"Schulreise", false, 1, true, ""},
        {"Schulreise", false, 1, false, "Schulreise"},
        {"datei", false, 1, false, "datei"},
    });
}

// Hausaufgabe and Zusatzbewertung are matched by their ending: the caller's prefix is kept and
// only the ending's suffix is appended, so "HAUSAUFGABE" becomes "HAUSAUFGABEn". An empty term
// stays empty in every mode.
TEST(Begriff, CompoundRulesAndUnknownTerms) {
    runCases({
        {"Hausaufgabe", false, 2, false, "Hausaufgaben"},
        {"HAUSAUFGABE", false, 2, false, "HAUSAUFGABEn"},
        {"Zusatzbewertung", false, 0, false, "Zusatzbewertungen"},
        {"ZusatzBEWERTUNG", false, 0, true, "ZusatzBEWERTUNGen"},
        // The rules apply to the plural only.
        {"Hausaufgabe", false, 1, false, "Hausaufgabe"},
        // An ending alone that the table does not know: "aufgab" is too short.
        {"aufgab", false, 2, false, "aufgab"},
        {"Schulreise", false, 2, false, "Schulreise"},
        {"Schulreise", false, 2, true, ""},
        {"", false, 2, false, ""},
        {"", true, 1, false, ""},
        {"", false, 1, false, ""},
    });
}
