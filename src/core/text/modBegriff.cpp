/*
 * Answers German plural forms, and the inclusive "/in" forms, of table terms from fixed lookup
 * tables keyed by the lowered term. Begriff_Plural with count 1 looks in the singular table only
 * when an inclusive form is asked for; for any other count it looks in the plural table and
 * prefers the inclusive plural where an entry has one. Two compound endings serve as a fallback,
 * and otherwise the caller gets the term back, or an empty text. Each table is built on its first
 * use and only read after that.
 */
#include "modBegriff.h"

#include <QHash>
#include <initializer_list>
#include <utility>

namespace modBegriff {

namespace {

// A table term with its forms. inclusivePlural is set only for person terms.
struct Term {
    QString singular;
    QString plural;
    QString inclusivePlural;
};

// Case-insensitive key; umlauts take part (Ä and ä are one key). ß stays ß, so
// "Verstoß" and "Verstoss" remain two entries.
QString keyOf(const QString& term) {
    // toLower makes "SCHÜLER", "schüler" and "Schüler" one key.
    return term.toLower();
}

class PluralTable {
public:
    // QHash::insert replaces an entry with an equal key, so if a term were added twice, the later
    // add would win.
    PluralTable() {
        // The five person terms.
        add(QStringLiteral("Anwärter"), QStringLiteral("Anwärter"), QStringLiteral("Anwärter/innen"));
        add(QStringLiteral("Benutzer"), QStringLiteral("Benutzer"), QStringLiteral("Benutzer/innen"));
        add(QStringLiteral("Lehrer"), QStringLiteral("Lehrer"), QStringLiteral("Lehrer/innen"));
        add(QStringLiteral("Schüler"), QStringLiteral("Schüler"), QStringLiteral("Schüler/innen"));
        add(QStringLiteral("Student"), QStringLiteral("Studenten"), QStringLiteral("Studenten/innen"));

        // The suffix goes onto the singular as written: "Termin" becomes "Termine" and
        // "Lernbericht-Lernziel" becomes "Lernbericht-Lernziele".
        addSuffixed(u"e", {u"Abgabetermin", u"Benutzerprofil",    u"Beruf",
                           u"Dokument",     u"Fachbereich",       u"Formular",
                           u"Hort",         u"Förderziel",        u"Gespräch",
                           u"Halbtag",      u"Halbjahr",          u"Handlungsaspekt",
                           u"Haushalt",     u"Hinweis",           u"Kompetenzbereich",
                           u"Kontakt",      u"Lernbericht",       u"Lernbericht-Lernziel",
                           u"Lernweg",      u"Lernschritt",       u"Lernziel",
                           u"Lehrbetrieb",  u"Lehrling",          u"Monat",
                           u"Profil",       u"Projekt",           u"Punkt",
                           u"Richtziel",    u"Resultat",          u"Standort",
                           u"Tag",          u"Tätigkeitsbereich", u"Teilbereich",
                           u"Termin",       u"Textbaustein",      u"Verein",
                           u"Wert"});
        addSuffixed(u"en", {u"Abschlussarbeit", u"Absenz",
                            u"Änderung",        u"Arbeit",
                            u"Beobachtung",     u"Bereinigung",
                            u"Betreuung",       u"Beurteilung",
                            u"Beziehung",       u"Buchung",
                            u"Bewertung",       u"Datei",
                            u"Differenzierung", u"Disziplin",
                            u"Einheit",         u"Einteilung",
                            u"Fachlehrperson",  u"Fehlzeit",
                            u"Funktion",        u"Information",
                            u"Indikator",       u"Klassenlehrperson",
                            u"Kompetenz",       u"Korrektur",
                            u"Lektion",         u"Lehrperson",
                            u"Löschung",        u"Person",
                            u"Präsenzzeit",     u"Projektarbeit",
                            u"Prüfung",         u"Qualität",
                            u"Schuleinheit",    u"Selektion",
                            u"Tätigkeit",       u"Textbeurteilung",
                            u"Verbindung",      u"Verspätung",
                            u"Wortbeurteilung", u"Zuständigkeit",
                            u"Zuteilung"});
        addSuffixed(u"n", {u"Adresse",
                           u"Arbeitsgruppe",
                           u"Aufgabe",
                           u"Ausnahme",
                           u"Befehlsgruppe",
                           u"Behörde",
                           u"Beurteilungsmappe",
                           u"Erfahrungsnote",
                           u"Freigabe",
                           u"Gruppe",
                           u"Klasse",
                           u"Lernkontrolle",
                           u"Mappe",
                           u"Minute",
                           u"Regel",
                           u"Schule",
                           u"Seite",
                           u"Sekunde",
                           u"Spalte",
                           u"Stunde",
                           u"Tabelle",
                           u"Vorlage",
                           u"Woche",
                           u"Zeile"});
        // "Kind" becomes "Kinder".
        addSuffixed(u"er", {u"Kind"});
        // "Korp" becomes "Korps" and "Login" becomes "Logins".
        addSuffixed(u"s", {u"Korp", u"Login"});
        // "Zeugnis" becomes "Zeugnisse".
        addSuffixed(u"se", {u"Versäumnis", u"Zeugnis"});

        // These pairs give the whole plural form; multi-word terms such as "Freier Halbtag" are
        // keyed by the whole lowered text, space included.
        const std::initializer_list<std::pair<const char16_t*, const char16_t*>> irregular = {
            {u"ID", u"ID's"},
            {u"Arzt", u"Ärzte"},
            {u"Zahnarzt", u"Zahnärzte"},
            {u"Datensatz", u"Datensätze"},
            {u"Bewertungsanlass", u"Bewertungsanlässe"},
            {u"Eintrag", u"Einträge"},
            {u"Journaleintrag", u"Journaleinträge"},
            {u"Rastereintrag", u"Rastereinträge"},
            {u"Zeugniseintrag", u"Zeugniseinträge"},
            {u"Gegenstand", u"Gegenstände"},
            {u"Verband", u"Verbände"},
            {u"Zug", u"Züge"},
            {u"Verstoss", u"Verstösse"},
            {u"Verstoß", u"Verstöße"},
            {u"Fach", u"Fächer"},
            {u"Freifach", u"Freifächer"},
            {u"Pflichtwahlfach", u"Pflichtwahlfächer"},
            {u"Promotionsfach", u"Promotionsfächer"},
            {u"Schulfach", u"Schulfächer"},
            {u"Versetzungsfach", u"Versetzungsfächer"},
            {u"Wahlfach", u"Wahlfächer"},
            {u"Wahlpflichtfach", u"Wahlpflichtfächer"},
            {u"Schulhaus", u"Schulhäuser"},
            {u"Freier Halbtag", u"Freie Halbtage"},
            {u"Kriterium", u"Kriterien"},
            {u"Lehrfirma", u"Lehrfirmen"},
            {u"Thema", u"Themen"},
            {u"Negativer", u"Negative"},
            {u"Neutraler", u"Neutrale"},
            {u"Positiver", u"Positive"},
        };
        for (const auto& [singular, plural] : irregular)
            add(QString::fromUtf16(singular), QString::fromUtf16(plural), QString());
    }

    const Term* find(const QString& term) const {
        const auto it = eoTerms.constFind(keyOf(term));
        // The pointer into the hash stays valid because the table is never changed after it is
        // built and is never destroyed.
        return it == eoTerms.constEnd() ? nullptr : &it.value();
    }

private:
    void add(const QString& singular, const QString& plural, const QString& inclusivePlural) {
        // Only the key is lowered; the stored forms keep the table's writing, so looking up "tag"
        // answers "Tage".
        eoTerms.insert(keyOf(singular), Term{singular, plural, inclusivePlural});
    }
    void addSuffixed(const char16_t* suffix, std::initializer_list<const char16_t*> singulars) {
        // The suffix is converted to a QString once and then used for every word in its list.
        const QString ending = QString::fromUtf16(suffix);
        for (const char16_t* singular : singulars) {
            const QString word = QString::fromUtf16(singular);
            add(word, word + ending, QString());
        }
    }

    QHash<QString, Term> eoTerms;
};

const PluralTable& pluralTable() {
    // Built once (thread-safe initialisation) and never torn down, so the
    // program's exit does not spend time on it.
    static const PluralTable* const table = new PluralTable();
    return *table;
}

// The singular table, consulted only for count 1 with the inclusive form.
enum class SingularKind { Form, CallersTerm };
struct SingularEntry {
    SingularKind kind;
    QString form;
};

const SingularEntry* findSingular(const QString& term) {
    // The lambda runs once, on the first call, and builds the table that every later call reads.
    static const QHash<QString, SingularEntry> table = [] {
        QHash<QString, SingularEntry> entries;
        entries.insert(keyOf(QStringLiteral("Anwärter")), {SingularKind::Form, QStringLiteral("Anwärter/in")});
        entries.insert(keyOf(QStringLiteral("Benutzer")), {SingularKind::Form, QStringLiteral("Benutzer/in")});
        entries.insert(keyOf(QStringLiteral("Schüler")), {SingularKind::Form, QStringLiteral("Schüler/in")});
        // This spelling appears only in this table; for counts other than 1 the plural table has
        // no such key.
        entries.insert(keyOf(QStringLiteral("Schueler")), {SingularKind::Form, QStringLiteral("Schüler/in")});
        entries.insert(keyOf(QStringLiteral("Lehrer")), {SingularKind::Form, QStringLiteral("Lehrer/in")});
        entries.insert(keyOf(QStringLiteral("Student")), {SingularKind::Form, QStringLiteral("Student/in")});
        // "Lehrperson" is already inclusive: it stays as the caller wrote it.
        entries.insert(keyOf(QStringLiteral("Lehrperson")), {SingularKind::CallersTerm, QString()});
        entries.insert(keyOf(QStringLiteral("Undo")), {SingularKind::Form, QStringLiteral("Widerrufen")});
        return entries;
    }();
    const auto it = table.constFind(keyOf(term));
    return it == table.constEnd() ? nullptr : &it.value();
}

QString notFound(const QString& term, bool emptyWhenNotFound) {
    // emptyWhenNotFound picks between an empty text and the caller's term unchanged.
    return emptyWhenNotFound ? QString() : term;
}

}  // namespace

QString Begriff_Plural(const QString& term, bool inclusive, qint64 count, bool emptyWhenNotFound) {
    // With count 1 and no inclusive form asked for, no table is consulted: ("Termin", false, 1)
    // answers "Termin", and with emptyWhenNotFound it answers the empty text, even for a known
    // term.
    if (count == 1) {
        if (!inclusive)
            return notFound(term, emptyWhenNotFound);
        const SingularEntry* entry = findSingular(term);
        if (entry == nullptr)
            return notFound(term, emptyWhenNotFound);
        // A CallersTerm entry answers the term exactly as passed, so "LEHRPERSON" stays
        // "LEHRPERSON".
        return entry->kind == SingularKind::CallersTerm ? term : entry->form;
    }

    // Every count other than 1 ends up here, 0 and negative counts included: ("schüler", true, 3)
    // answers "Schüler/innen", and with inclusive false it answers "Schüler".
    if (const Term* entry = pluralTable().find(term)) {
        if (inclusive && !entry->inclusivePlural.isEmpty())
            return entry->inclusivePlural;
        return entry->plural;
    }
    // Compounds the table does not hold; the ending goes onto the caller's writing.
    if (term.endsWith(u"aufgabe", Qt::CaseInsensitive))
        return term + u'n';
    if (term.endsWith(u"bewertung", Qt::CaseInsensitive))
        return term + u"en";
    return notFound(term, emptyWhenNotFound);
}

QString Begriff_Plural(const QString& term, bool inclusive, qint64 count) {
    // Without the fourth argument, a term that is not found comes back unchanged, never as an
    // empty text.
    return Begriff_Plural(term, inclusive, count, false);
}

}  // namespace modBegriff
