#pragma once

#include "core/values/CNamedValues.h"
#include "settings/CSettings.h"
#include "system/FolderItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class CProgress;
class CController;
using CControllerRef = std::shared_ptr<CController>;

// The service object of the application: it owns the service settings store
// (Settings_Sys), the description store of the chosen school-administration
// solution (Settings_SV), the four dated log files "Debug", "Fehler",
// "Hinweise" and "Protokoll" with their counters, the ignore list, the check
// record and the progress controller, and it sends the test mail.
//
// A new controller starts with every counter 0, every flag false, every list
// empty and every reference none; Open binds it to a settings store. All
// operations run on the main thread; nothing is locked.
//
// Logging level (system=logging): 1 and 2 set up and write the log files;
// 0, 3 and every other value set up no file and write nothing, while the
// counters keep counting.
//
// Log files (folder path=log=%main%\Protokolle, name "<kind>_YYYY-MM-DD.log"
// with the date of Open): plain Mac Roman text, LF line ends, only ever
// appended to. A file comes into being with its first entry, preceded by a
// five-line header block ("", 50 "-", "<title> vom YYYY-MM-DD hh:mm:ss",
// "Version: <app version>", 50 "-"), once per controller and file. Entries are
// "YYYY-MM-DD hh:mm:ss" + two blanks + tab + text; further lines of a
// multi-line text are indented by 21 blanks and a tab. Each entry is one open,
// write and close; a file that cannot be written loses the entry silently.
class CController {
public:
    CController();
    virtual ~CController();
    CController(const CController&) = delete;
    CController& operator=(const CController&) = delete;

    // ---- Public state ----------------------------------------------------
    // Debug lines are written (Open switches it on from system=debug, never off).
    bool Debug_Enabled = false;
    // The four log files; none until set up (or when their folder is unusable).
    FolderItem Debug_FolderItem;
    FolderItem Error_FolderItem;
    FolderItem Hint_FolderItem;
    FolderItem Change_FolderItem;
    // source + tab + message of every error / visible hint written while
    // logging is on.
    QStringList Errors;
    QStringList Hints;

    // ---- Run state ---------------------------------------------------------
    // Marks the run as aborted and writes "Aktuelle Verarbeitung wird
    // abgebrochen." to "Protokoll" (kind PROTOKOLL, no prefix). Stops nothing.
    virtual void Abort();
    virtual bool Aborted() const;

    // ---- Change log ----------------------------------------------------------
    // Counts a new record and writes a "NEU" entry to "Protokoll".
    virtual void Append(const QString& text, const CNamedValuesRef& values);
    virtual qint64 Append_Count() const;
    // Counts a changed record and writes an "AENDERUNG" entry to "Protokoll".
    virtual void Change(const QString& text, const CNamedValuesRef& values);
    virtual qint64 Change_Count() const;
    // One entry in "Protokoll": prefix = kind + " - " + source (kind alone for
    // an empty source); a debug line with the prefix as kind; the entry text
    // prefix + ": " + message, or the bare message for the kinds "PROTOKOLL"
    // and "NODB". The values are not written.
    virtual void Change_Log(const QString& message, const QString& kind, const QString& source,
                            const CNamedValuesRef& values);
    // A change-log entry of kind "INFO"; nothing counted.
    virtual void Info_Log(const QString& text, const CNamedValuesRef& values);

    // The check record, created empty on the first call.
    virtual CNamedValuesRef Checks();
    // Does nothing: no log file is kept open between entries.
    virtual void Close();

    // ---- Debug ---------------------------------------------------------------
    // While Debug_Enabled: Debug_Log of the kind ("" -> "DEBUG") padded with
    // blanks to 10 characters (longer kinds stay whole), a tab and the text.
    virtual void Debug(const QString& kind, const QString& text);
    // A stamped entry in "Debug" (title "Debuginformationen").
    virtual void Debug_Log(const QString& text);

    // ---- Errors and hints ------------------------------------------------------
    // Reports an error: counts it (unless it is on the ignore list; with abort
    // always, without consulting the list), a debug line of kind "FEHLER",
    // Error_Log, Change_Log of kind "FEHLER", and Abort when abort is set. An
    // ignored error gets the item "hidden" = true in its values (a record is
    // made when none was given).
    virtual void Error(const QString& message, const QString& source, bool abort = false,
                       CNamedValuesRef values = nullptr);
    virtual qint64 Error_Count() const;
    // source + tab + message onto Errors, then the entry source + ": " + message
    // in "Fehler". Nothing at all while logging is off.
    virtual void Error_Log(const QString& message, const QString& source);

    // Reports a hint. With ignored: only an "INFO" change-log entry
    // "<source>: <message> (Ignorierter Hinweis)" and an "INFO" debug line,
    // nothing counted. Otherwise hidden = on the ignore list (then the values
    // get "hidden" = true), Hint_Log, Change_Log of kind "HINWEIS", the hidden
    // or the hint counter, a debug line of kind "HINWEIS".
    virtual void Hint(const QString& message, const QString& source, bool ignored = false,
                      CNamedValuesRef values = nullptr);
    virtual qint64 Hint_Count() const;
    virtual qint64 Hidden_Count() const;
    // The entry source + ": " + message [" (ausgeblendeter Hinweis)" when
    // hidden] in "Hinweise", then source + tab + message onto Hints when
    // visible. Nothing at all while logging is off.
    virtual void Hint_Log(const QString& message, const QString& source, bool hidden);

    // ---- Logging level and ignore list -------------------------------------------
    // Whether log files are set up and written: level 1 always, 2 for false,
    // 3 for true, anything else never. Every caller here passes false.
    virtual bool Logging(bool flag) const;
    // The ignore key of an entry: source, LF, message, LF and the record
    // description (modSharedFunctions::Protokoll_AdditionalInfos), every line
    // end made LF, reduced to Windows-1252, trimmed at both ends.
    virtual QString Logging_Trim_IgnoreEintrag(const QString& source, const QString& message,
                                               const CNamedValuesRef& values) const;
    // True when the key is not empty and on the ignore list (letter case not
    // counted).
    virtual bool Logging_IgnoreEintrag(const QString& source, const QString& message,
                                       const CNamedValuesRef& values) const;
    // Puts the key on the ignore list when it is not empty (no duplicate test).
    virtual void Logging_AddIgnoreEintrag(const QString& source, const QString& message,
                                          const CNamedValuesRef& values);

    // ---- Settings ------------------------------------------------------------------
    // Binds the service settings and (re)reads them: the ignore list is
    // emptied; system=debug switches debug output on (never off);
    // system=logging sets the level; path=main (first "%caption%" replaced by
    // hosting=description) becomes modFiles::FolderItem_Main; with logging on
    // the four log files are set up in path=log; the SV description
    // "<system=sv>.ini" of the resource folder's "sv" is loaded as
    // Windows-1252 into a new Settings_SV. A log file whose reference changes
    // (another day or folder) gets its header block again before its next
    // entry. A problem the store's load reported (LoadProblemText) is
    // reported through Error, and so are its notices (LoadNoticeText,
    // LoadFolderText), once per run for each text. Counters, Errors, Hints,
    // the abort mark, checks and progress are kept. Always true. A null store is refused (false): nothing to read.
    virtual bool Open(const CSettingsRef& settings);
    // The progress controller, created on the first call.
    virtual std::shared_ptr<CProgress> Progress();
    // Sends a test mail with the smtp= settings (SMTP or sendmail); "" when
    // the mail was handed over, otherwise the sender's error text.
    virtual QString Send_TestMail();
    // The SV description store (a CSettingsIni); none before the first Open.
    virtual CSettingsRef Settings_SV() const;
    // The service settings store given to Open; none before the first Open.
    virtual CSettingsRef Settings_Sys() const;

    // ---- Log file format ------------------------------------------------------------
    // The file reference "<name>_<stamp><extension>" (or "<stamp>_<name>..."
    // with stampFirst) in the folder of the path text (tokens expanded,
    // modFiles::FolderItem_Path), made usable with modFiles::TrimFileName. The
    // stamp is the current local date "YYYY-MM-DD", with time
    // "YYYY-MM-DDThh-mm-ss". The file is not created. An unusable folder is
    // reported through Error (source "CController.File_GetFolderItem") and
    // gives none; a usable one is reported as a debug line. Both name the
    // place as the system does ("/home/…/Protokolle/Debug_….log"), as the
    // window shows paths.
    virtual FolderItem File_GetFolderItem(const QString& folderPath, const QString& name, bool stamped,
                                          bool withTime, const QString& extension, bool stampFirst);
    // The five header lines, unstamped, with one reading of the clock. Nothing
    // for none.
    virtual void File_AppendHeader(const FolderItem& file, const QString& title);
    // Appends one entry (see the class comment) in Mac Roman plus a line end;
    // characters Mac Roman lacks become "?". An unstamped or empty text is
    // written unchanged. Nothing for none.
    virtual void File_AppendLine(const FolderItem& file, const QString& text, bool stamped);

private:
    // The shared pattern of the four *_Log operations: header once, then the
    // stamped entry.
    void WriteEntry(const FolderItem& file, bool& headerDone, const QString& title, const QString& text);
    static CNamedValuesRef MarkHidden(CNamedValuesRef values);
    // The five header lines, and one entry with its line end (see
    // File_AppendHeader and File_AppendLine).
    static QString HeaderLines(const QString& title);
    static QString EntryLine(const QString& text, bool stamped);
    // Appends the text, encoded, in one write; while appends are held, keeps
    // it for WriteHeldAppends, which writes what each file got in one write.
    void Append(const FolderItem& file, const QString& text);
    void WriteHeldAppends();
    bool ebHoldingAppends = false;
    QList<std::pair<FolderItem, QByteArray>> eaHeldAppends;

    CSettingsRef eoSettings_Sys;
    CSettingsRef eoSettings_SV;
    qint64 eiLogging = 0;
    bool ebDebug_HeaderDone = false;
    bool ebError_HeaderDone = false;
    bool ebHint_HeaderDone = false;
    bool ebChange_HeaderDone = false;
    qint64 eiAppend_Counter = 0;
    qint64 eiChange_Counter = 0;
    qint64 eiError_Counter = 0;
    qint64 eiHint_Counter = 0;
    qint64 eiHidden_Counter = 0;
    QStringList eaLogging_IgnoreEintraege;
    bool ebAborted = false;
    CNamedValuesRef eoChecks;
    std::shared_ptr<CProgress> eoProgress;
};
