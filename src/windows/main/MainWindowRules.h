#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/values/Color.h"

// The main window's decisions, apart from its controls and the file system,
// so that each can be checked on plain values. Each is defined in the source
// of the page it belongs to.
namespace MainWindowRules {

// ---- Hint line (overview page) ---------------------------------------------------

// The hint levels: -1 none shown since the last reset, 0 no findings,
// 1 hint, 2 error.
inline constexpr qint64 kHintNone = -1;

// What the hint line shows after a hint of that level and text, while the
// level `current` is shown. Taken is false when the line stays as it is: the
// level is below the current one, or equals it and is 1 or above (the first
// hint of a level stays).
struct HintOutcome {
    bool Taken = false;
    QString Text;
    Color TextColor;
};
HintOutcome Hint_Decide(qint64 current, qint64 level, const QString& text);

// The text with each path in it (a part quoted „…“ that holds a separator:
// "/" in a native path, one starting with "/"; "/", "\" or ":" in a stored
// path text such as "%main%\Eingang") that is longer than `keep` characters
// shortened in its middle: its start, "…", and its last separator with the
// file's name after it, which stays whole, together at most `keep`
// characters where the name leaves room, else the start's first character
// only. A path with nothing between its start and its name to
// leave out stays as it is; so does the rest of the text.
QString Hint_PathsShortened(const QString& text, qsizetype keep);

// "0 Dateien", "1 Datei", "2 Dateien".
QString InputFiles_Caption(qint64 count);

// True for a name whose last four characters are ".ini" in any letter case.
bool IsIniName(const QString& name);

// ---- Settings check --------------------------------------------------------------

// The first finding of the check, the settings-list row to act on ("" for
// none), and a notice the finding keeps off the hint line, for its tooltip
// ("" for none).
struct SettingsFinding {
    qint64 Level = 0;
    QString Text;
    QString Row;
    QString Tip;
};
// No controller, no store, what the load of the settings file found wrong
// (loadProblem, a warning: it may be why the rest is missing), no solution
// (an empty sv; blanks count as a name), the service switched off, a
// settings folder others could have put there (loadFolder, a warning: the
// settings read may be another's), or nothing found (level 0, empty text).
// The folder notice gives way to the load's problem, the solution and the
// switched-off service (these two ask the user to act in a row of the list):
// it is then the finding's Tip, so a site that keeps such a folder is still
// told both.
SettingsFinding Settings_Check(bool hasController, bool hasStore, const QString& loadProblem, const QString& loadFolder,
                               const QString& sv, bool enabled);

// ---- Settings page and task page ---------------------------------------------------

// A row of a grouped list: a group heading or an item.
struct ListRow {
    bool Group = false;
    QString Caption;
    QString Key;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

// The 22 rows of the page "Einstellungen" in their order; only the caption
// of "enable" depends on the service's on/off state.
QList<ListRow> Settings_Rows(bool enabled);
// The keys of the 19 item rows, in that order.
QStringList Settings_ItemKeys();

// The rows that the task page lists for a task type (letter case ignored),
// empty groups already left out.
QList<ListRow> Task_Rows(const QString& type);

// ---- Folders page ----------------------------------------------------------------------

// The caption of labFiles for r listed rows of t entries in the folder.
QString Files_Caption(qint64 rows, qint64 total);

// ---- Service start ------------------------------------------------------------------

// The console program's arguments: "/S:" joined with the trimmed
// configuration caption when that is not blank, and for a task run "/K:"
// joined with the task key exactly as it stands.
QStringList Service_Arguments(const QString& configCaption, bool taskRun, const QString& taskKey);

}  // namespace MainWindowRules
