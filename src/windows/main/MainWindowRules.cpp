/*
 * Decisions of the main window made on plain values, returning text, a colour, rows or arguments
 * without touching a control or file. No state is shared, so the functions may be called in any
 * order. Hint_PathsShortened hands each quoted part of a hint to PathShortened, which cuts at the
 * position LastSeparator finds. Settings_ItemKeys derives its keys from the same row list that
 * Settings_Rows builds.
 */
#include "MainWindowRules.h"

#include <algorithm>

#include "core/text/modBegriff.h"
#include "core/text/modConvert.h"
#include "ui/look/modColors.h"

namespace MainWindowRules {

// ---- Hint line ---------------------------------------------------------------------

HintOutcome Hint_Decide(qint64 current, qint64 level, const QString& text) {
    HintOutcome outcome;
    // A lower level never replaces a higher one. With current at the reset value -1, any level of
    // 0 or above is taken.
    if (level < current)
        return outcome;
    // On equal levels a second 0 is taken again, but a second hint or error keeps the first one's
    // text.
    if (level == current && level >= 1)
        return outcome;
    outcome.Taken = true;
    outcome.Text = text;
    // The stock text fills an empty level-0 text only when nothing has been shown since the reset.
    // An empty 0 over a shown 0 keeps the empty text.
    if (text.isEmpty() && level == 0 && current == kHintNone)
        outcome.Text = QStringLiteral("Keine Hinweise und Warnungen vorhanden.");
    // Level 1, and any level other than 0 and 2, is shown in blue.
    outcome.TextColor = level == 0   ? modColors::Color_Green()
                        : level == 2 ? modColors::Color_Red()
                                     : modColors::Color_Blue();
    return outcome;
}

namespace {

// The last separator before the file's name: in a native path ("/home/…")
// only "/", which is the only one there; in a stored path text ("%main%\…",
// "Root:srv:…") also "\" and ":", which separate there as "/" does.
qsizetype LastSeparator(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A leading "/" marks a native path, where "\" and ":" are ordinary name characters. Without
    // any separator the result is -1.
    if (path.startsWith(QLatin1Char('/')))
        return slash;
    return std::max({slash, path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))});
}

QString PathShortened(const QString& path, qsizetype keep) {
    const qsizetype slash = LastSeparator(path);
    if (slash < 0 || path.size() <= keep)
        return path;
    // start is the number of leading characters that fit beside "…" and the separator-plus-name
    // tail. For "abcdefghij/name" (15 chars, slash 10) with keep 10, 10 - 5 - 1 = 4 gives
    // "abcd…/name", exactly 10 characters. With keep 6 the floor of 1 gives "a…/name", which is
    // longer than keep.
    const qsizetype start = std::max<qsizetype>(1, keep - (path.size() - slash) - 1);
    // When at most one character would be left out, swapping it for "…" saves nothing, so the path
    // stays as it is; for example slash 2 with start 1.
    if (start + 1 >= slash)
        return path;
    return path.left(start) + QChar(0x2026) + path.mid(slash);
}

}  // namespace

QString Hint_PathsShortened(const QString& text, qsizetype keep) {
    constexpr QChar kOpen(0x201E);
    constexpr QChar kClose(0x201C);
    QString result;
    qsizetype from = 0;
    // Each round copies the text up to and including the opening „, then the shortened inside.
    // from moves to the closing “, so that mark is copied by the next round or by the tail.
    // "Ordner „abcdefghij/name“ fehlt" with keep 10 becomes "Ordner „abcd…/name“ fehlt".
    for (qsizetype open; (open = text.indexOf(kOpen, from)) >= 0;) {
        const qsizetype close = text.indexOf(kClose, open + 1);
        // An opening mark without a closing one ends the scan; the rest, mark included, is copied
        // unchanged.
        if (close < 0)
            break;
        result += QStringView(text).mid(from, open + 1 - from);
        result += PathShortened(text.mid(open + 1, close - open - 1), keep);
        from = close;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString InputFiles_Caption(qint64 count) {
    return modConvert::IntToAlpha(count) + QLatin1Char(' ') +
           modBegriff::Begriff_Plural(QStringLiteral("Datei"), false, count);
}

bool IsIniName(const QString& name) {
    // right(4) returns the whole name when it is shorter, so names under four characters never
    // match.
    return name.right(4).toLower() == QLatin1String(".ini");
}

// ---- Settings check --------------------------------------------------------------------

SettingsFinding Settings_Check(bool hasController, bool hasStore, const QString& loadProblem, const QString& loadFolder,
                               const QString& sv, bool enabled) {
    // The first failing check decides. The two level-2 findings carry neither a row nor a tip.
    if (!hasController)
        return {2, QStringLiteral("Anwendung ist nicht korrekt initialisiert."), QString()};
    if (!hasStore)
        return {2, QStringLiteral("Einstellungen sind nicht korrekt initialisiert."), QString()};
    if (!loadProblem.isEmpty())
        return {1, loadProblem, QString(), loadFolder};
    if (sv.isEmpty())
        return {1, QStringLiteral("Bitte entsprechende Schulverwaltungslösung unter 'Einstellungen' auswählen."),
                QStringLiteral("sv"), loadFolder};
    if (!enabled)
        return {1,
                QStringLiteral("System ist vorübergehend ausgeschaltet. Das System kann über die 'Einstellungen' "
                               "eingeschaltet werden."),
                QStringLiteral("enable"), loadFolder};
    // Only when every other check has passed does the folder notice become the finding's own text,
    // with no row.
    if (!loadFolder.isEmpty())
        return {1, loadFolder, QString(), QString()};
    return {0, QString(), QString(), QString()};
}

// ---- Settings page and task page ----------------------------------------------------------

QList<ListRow> Settings_Rows(bool enabled) {
    // The group keys "system", "xch" and "others" are headings only; Settings_ItemKeys leaves them
    // out.
    const auto group = [](const char16_t* caption, const char16_t* key) {
        return ListRow{true, QString::fromUtf16(caption), QString::fromUtf16(key)};
    };
    const auto item = [](const QString& caption, const char16_t* key) {
        return ListRow{false, caption, QString::fromUtf16(key)};
    };
    return {
        group(u"System", u"system"),
        item(enabled ? QStringLiteral("System vorübergehend ausschalten") : QStringLiteral("System einschalten"),
             u"enable"),
        item(QStringLiteral("Schulverwaltungslösung wählen"), u"sv"),
        item(QStringLiteral("Datenbank von Pedavo"), u"db"),
        item(QStringLiteral("DB-Hosting"), u"hosting"),
        item(QStringLiteral("E-Mail-Einstellungen"), u"mail"),
        item(QStringLiteral("Pfadeinstellungen"), u"path"),
        item(QStringLiteral("Datensicherungen"), u"backup"),
        item(QStringLiteral("Aufräumarbeiten"), u"cleanup"),
        group(u"Datenschnittstelle", u"xch"),
        item(QStringLiteral("Datenübertragung"), u"transfer"),
        item(QStringLiteral("Beständige Logins festlegen"), u"excludelogins"),
        item(QStringLiteral("Import von Lehrpersonen"), u"excludeteachers"),
        item(QStringLiteral("Import von Schulklassen"), u"excludeclasses"),
        item(QStringLiteral("Import von Lernenden"), u"importstudents"),
        item(QStringLiteral("Import von Gruppen"), u"excludegroups"),
        item(QStringLiteral("Weitere Importeinstellungen"), u"import"),
        group(u"Weiteres", u"others"),
        item(QStringLiteral("Hinweise ignorieren"), u"ignorehints"),
        item(QStringLiteral("Leere Werte ignorieren"), u"emptyvalues"),
        item(QStringLiteral("XML-Pfade ausschliessen"), u"exclude"),
        item(QStringLiteral("Fehlersuche"), u"debug"),
    };
}

QStringList Settings_ItemKeys() {
    QStringList keys;
    // The on/off state changes only the caption of "enable", so false yields the same keys as
    // true.
    for (const ListRow& row : Settings_Rows(false)) {
        if (!row.Group)
            keys << row.Key;
    }
    return keys;
}

QList<ListRow> Task_Rows(const QString& type) {
    const QString t = type.toLower();
    // Export and query tasks drop the path, backup and cleanup rows; monitor and dbupdate tasks
    // drop the script group.
    const bool exportLike = t == QLatin1String("export") || t == QLatin1String("query");
    const bool serverLike = t == QLatin1String("monitor") || t == QLatin1String("dbupdate");
    QList<ListRow> rows{{true, QStringLiteral("Globale Einstellungen"), QStringLiteral("setglobal")},
                        {false, QStringLiteral("Aufgabe festlegen"), QStringLiteral("task")},
                        {false, QStringLiteral("E-Mail-Einstellungen"), QStringLiteral("mail")}};
    if (!exportLike) {
        rows.append({false, QStringLiteral("Pfadeinstellungen"), QStringLiteral("path")});
        rows.append({false, QStringLiteral("Datensicherungen"), QStringLiteral("backup")});
        rows.append({false, QStringLiteral("Aufräumarbeiten"), QStringLiteral("cleanup")});
    }
    if (!serverLike) {
        rows.append({true, QStringLiteral("Script ausführen"), QStringLiteral("setscript")});
        rows.append({false, QStringLiteral("Vor der Aufgabe"), QStringLiteral("script_before")});
        rows.append({false, QStringLiteral("Nach der Aufgabe"), QStringLiteral("script_after")});
    }
    // The group of the type's own settings, only when the type has one.
    const ListRow own =
        t == QLatin1String("export")    ? ListRow{false, QStringLiteral("Export"), QStringLiteral("export")}
        : t == QLatin1String("query")   ? ListRow{false, QStringLiteral("Abfrage"), QStringLiteral("export")}
        : t == QLatin1String("monitor") ? ListRow{false, QStringLiteral("Server überwachen"), QStringLiteral("monitor")}
        : t == QLatin1String("dbupdate")
            ? ListRow{false, QStringLiteral("Datenbanken aktualisieren"), QStringLiteral("dbupdate")}
            : ListRow{};
    // Only the four named types get the "settask" group, and "query" shares the key "export" under
    // its own caption. An unknown or empty type yields 9 rows. "Query" yields 8: setglobal, task,
    // mail, the three script rows, settask and export.
    if (!own.Key.isEmpty()) {
        rows.append({true, QStringLiteral("Aufgaben-Einstellungen"), QStringLiteral("settask")});
        rows.append(own);
    }
    return rows;
}

// ---- Folders page -----------------------------------------------------------------------------

QString Files_Caption(qint64 rows, qint64 total) {
    // Zero rows is checked before total. Rows at or above total, which includes a total below
    // rows, drop the "(von …)" part. With 5 rows of 12 the caption is the text of 5, " (von ", the
    // text of 12 and ") Dateien:".
    if (rows == 0)
        return QStringLiteral("Keine Dateien vorhanden:");
    if (rows == 1)
        return QStringLiteral("1 Datei:");
    if (rows >= total)
        return modConvert::IntToAlpha(rows) + QStringLiteral(" Dateien:");
    return modConvert::IntToAlpha(rows) + QStringLiteral(" (von ") + modConvert::IntToAlpha(total) +
           QStringLiteral(") Dateien:");
}

// ---- Service start ------------------------------------------------------------------------------

QStringList Service_Arguments(const QString& configCaption, bool taskRun, const QString& taskKey) {
    QStringList arguments;
    // A caption made only of blanks adds no "/S:" argument, and "/S:" always comes before "/K:".
    const QString config = configCaption.trimmed();
    if (!config.isEmpty())
        arguments << QStringLiteral("/S:") + config;
    // For a task run "/K:" is added even when taskKey is empty.
    if (taskRun)
        arguments << QStringLiteral("/K:") + taskKey;
    return arguments;
}

}  // namespace MainWindowRules
