#include "app/CController.h"

#include "app/CEmailSenderSMTP.h"
#include "app/CProgress.h"
#include "app/modDivers.h"
#include "app/modSharedFunctions.h"
#include "core/text/modDecode.h"
#include "core/text/modStrings.h"
#include "core/values/Environment.h"
#include "core/values/TextCodec.h"
#include "settings/SettingsAddresses.h"
#include "settings/CSettingsIni.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/modCrypt.h"
#include "system/modSystem.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

const QString kDashes = QString(50, QLatin1Char('-'));
// The width of the stamp "YYYY-MM-DD hh:mm:ss"; continuation lines are
// indented by as many blanks so that the texts line up.
constexpr int kStampWidth = 19;

QString Stamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime LocalNow() { return Environment::Now().toLocalTime(); }

// The first occurrence of "%caption%" (letter case not counted) replaced.
QString ReplaceFirstCaption(const QString& text, const QString& caption) {
    return modStrings::ReplaceFirst(text, QStringLiteral("%caption%"), caption);
}

// The log files found to be symbolic links or no regular files: never
// written (a link planted in the group-writable log folder could point at any
// file of this user, a FIFO would hang the program), named once on standard
// error. Shared by every thread that logs.
struct SkippedLogs {
    QMutex mutex;
    QSet<QString> paths;
    std::atomic<bool> any{false};
};

SkippedLogs& Skipped() {
    static SkippedLogs skipped;
    return skipped;
}

bool IsSkippedLog(const QString& path) {
    SkippedLogs& skipped = Skipped();
    if (!skipped.any.load())
        return false;
    const QMutexLocker lock(&skipped.mutex);
    return skipped.paths.contains(path);
}

void NoteSkippedLog(const QString& path, modFiles::AppendOutcome outcome) {
    SkippedLogs& skipped = Skipped();
    const QMutexLocker lock(&skipped.mutex);
    if (skipped.paths.contains(path))
        return;
    skipped.paths.insert(path);
    skipped.any.store(true);
    const QString what = outcome == modFiles::AppendOutcome::SymbolicLink ? QStringLiteral("ein symbolischer Link")
                                                                           : QStringLiteral("keine reguläre Datei");
    const QString note = QStringLiteral("Die Protokolldatei „%1“ ist %2; sie wird nicht beschrieben.").arg(path, what);
    std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
}

// Whether a load's notice (see CSettings::LoadNoticeText) is met the first
// time in this run: it tells where the file lies, which stays so, and the
// log gets it once per file. Shared by every controller.
bool FirstTimeThisRun(const QString& notice) {
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(notice))
        return false;
    told.insert(notice);
    return true;
}

// Appends the bytes in one write; a file that cannot be opened loses them. A
// new log is readable by all and writable by the group (the service's), not
// by others, whatever the umask. A log whose name is a symbolic link or no
// regular file (a FIFO, a device, a folder) is left out from then on.
void AppendBytes(const FolderItem& file, const QByteArray& bytes) {
    if (file.IsNull() || IsSkippedLog(file.NativePath()))
        return;
    const modFiles::AppendOutcome outcome = modFiles::AppendBytes(file, bytes, modFiles::kModeSharedFile);
    if (outcome == modFiles::AppendOutcome::SymbolicLink || outcome == modFiles::AppendOutcome::NotRegularFile)
        NoteSkippedLog(file.NativePath(), outcome);
}

using SettingsAddress::kHostingDescription;

}  // namespace

CController::CController() = default;
CController::~CController() = default;

// ---- Run state -------------------------------------------------------------------

void CController::Abort() {
    ebAborted = true;
    Change_Log(QStringLiteral("Aktuelle Verarbeitung wird abgebrochen."), QStringLiteral("PROTOKOLL"), QString(),
               nullptr);
}

bool CController::Aborted() const { return ebAborted; }

// ---- Change log ------------------------------------------------------------------

void CController::Append(const QString& text, const CNamedValuesRef& values) {
    ++eiAppend_Counter;
    Change_Log(text, QStringLiteral("NEU"), QString(), values);
}

qint64 CController::Append_Count() const { return eiAppend_Counter; }

void CController::Change(const QString& text, const CNamedValuesRef& values) {
    ++eiChange_Counter;
    Change_Log(text, QStringLiteral("AENDERUNG"), QString(), values);
}

qint64 CController::Change_Count() const { return eiChange_Counter; }

void CController::Change_Log(const QString& message, const QString& kind, const QString& source,
                             const CNamedValuesRef& values) {
    if (!Logging(false))
        return;
    const QString prefix = source.isEmpty() ? kind : kind + QStringLiteral(" - ") + source;
    Debug(prefix, message);
    const bool bare = kind.compare(QLatin1String("PROTOKOLL"), Qt::CaseInsensitive) == 0 ||
                      kind.compare(QLatin1String("NODB"), Qt::CaseInsensitive) == 0;
    const QString text = bare ? message : prefix + QStringLiteral(": ") + message;
    WriteEntry(Change_FolderItem, ebChange_HeaderDone, QStringLiteral("Protokoll"), text);
}

void CController::Info_Log(const QString& text, const CNamedValuesRef& values) {
    Change_Log(text, QStringLiteral("INFO"), QString(), values);
}

CNamedValuesRef CController::Checks() {
    if (!eoChecks)
        eoChecks = std::make_shared<CNamedValues>();
    return eoChecks;
}

void CController::Close() {}

// ---- Debug -------------------------------------------------------------------------

void CController::Debug(const QString& kind, const QString& text) {
    if (!Debug_Enabled)
        return;
    const QString column = modStrings::FillUpString(kind.isEmpty() ? QStringLiteral("DEBUG") : kind,
                                                    QStringLiteral(" "), 10, true);
    Debug_Log(column + QLatin1Char('\t') + text);
}

void CController::Debug_Log(const QString& text) {
    if (!Logging(false))
        return;
    WriteEntry(Debug_FolderItem, ebDebug_HeaderDone, QStringLiteral("Debuginformationen"), text);
}

// ---- Errors and hints ----------------------------------------------------------------

CNamedValuesRef CController::MarkHidden(CNamedValuesRef values) {
    if (!values)
        values = std::make_shared<CNamedValues>();
    values->Append(QStringLiteral("hidden"), Variant(true), false);
    return values;
}

void CController::Error(const QString& message, const QString& source, bool abort, CNamedValuesRef values) {
    if (abort)
        ++eiError_Counter;
    else if (Logging_IgnoreEintrag(source, message, values))
        values = MarkHidden(std::move(values));
    else
        ++eiError_Counter;
    Debug(QStringLiteral("FEHLER"), source + QStringLiteral(": ") + message);
    Error_Log(message, source);
    Change_Log(message, QStringLiteral("FEHLER"), source, values);
    if (abort)
        Abort();
}

qint64 CController::Error_Count() const { return eiError_Counter; }

void CController::Error_Log(const QString& message, const QString& source) {
    if (!Logging(false))
        return;
    Errors.append(source + QLatin1Char('\t') + message);
    WriteEntry(Error_FolderItem, ebError_HeaderDone, QStringLiteral("Fehler"), source + QStringLiteral(": ") + message);
}

void CController::Hint(const QString& message, const QString& source, bool ignored, CNamedValuesRef values) {
    const QString text = source + QStringLiteral(": ") + message;
    if (ignored) {
        const QString info = text + QStringLiteral(" (Ignorierter Hinweis)");
        Info_Log(info, nullptr);
        Debug(QStringLiteral("INFO"), info);
        return;
    }
    const bool hidden = Logging_IgnoreEintrag(source, message, values);
    if (hidden)
        values = MarkHidden(std::move(values));
    Hint_Log(message, source, hidden);
    Change_Log(message, QStringLiteral("HINWEIS"), source, values);
    if (hidden)
        ++eiHidden_Counter;
    else
        ++eiHint_Counter;
    Debug(QStringLiteral("HINWEIS"), text);
}

qint64 CController::Hint_Count() const { return eiHint_Counter; }

qint64 CController::Hidden_Count() const { return eiHidden_Counter; }

void CController::Hint_Log(const QString& message, const QString& source, bool hidden) {
    if (!Logging(false))
        return;
    QString text = source + QStringLiteral(": ") + message;
    if (hidden)
        text += QStringLiteral(" (ausgeblendeter Hinweis)");
    WriteEntry(Hint_FolderItem, ebHint_HeaderDone, QStringLiteral("Hinweise"), text);
    if (!hidden)
        Hints.append(source + QLatin1Char('\t') + message);
}

void CController::WriteEntry(const FolderItem& file, bool& headerDone, const QString& title, const QString& text) {
    if (file.IsNull())
        return;
    // The header and the first entry in one write.
    QString lines = headerDone ? QString() : HeaderLines(title);
    headerDone = true;
    Append(file, lines + EntryLine(text, true));
}

// ---- Logging level and ignore list ---------------------------------------------------

bool CController::Logging(bool flag) const {
    switch (eiLogging) {
    case 1:
        return true;
    case 2:
        return !flag;
    case 3:
        return flag;
    default:
        return false;
    }
}

QString CController::Logging_Trim_IgnoreEintrag(const QString& source, const QString& message,
                                                const CNamedValuesRef& values) const {
    const QString lineEnd = modDecode::NativeLineEnd();
    QString text = source + lineEnd + message + lineEnd + modSharedFunctions::Protokoll_AdditionalInfos(values);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The key is compared as the service program stores it: in Windows ANSI.
    const QByteArray ansi = TextCodec::Encode(text, modFiles::kEncodingWindows1252.constData());
    return TextCodec::Decode(ansi, modFiles::kEncodingWindows1252.constData()).trimmed();
}

bool CController::Logging_IgnoreEintrag(const QString& source, const QString& message,
                                        const CNamedValuesRef& values) const {
    const QString key = Logging_Trim_IgnoreEintrag(source, message, values);
    if (key.isEmpty())
        return false;
    return eaLogging_IgnoreEintraege.contains(key, Qt::CaseInsensitive);
}

void CController::Logging_AddIgnoreEintrag(const QString& source, const QString& message,
                                           const CNamedValuesRef& values) {
    const QString key = Logging_Trim_IgnoreEintrag(source, message, values);
    if (!key.isEmpty())
        eaLogging_IgnoreEintraege.append(key);
}

// ---- Settings --------------------------------------------------------------------------

bool CController::Open(const CSettingsRef& settings) {
    if (!settings)
        return false;
    eaLogging_IgnoreEintraege.clear();
    eoSettings_Sys = settings;

    if (settings->AsBoolean(QStringLiteral("system=debug=0")))
        Debug_Enabled = true;
    eiLogging = settings->AsInteger(QStringLiteral("system=logging=1"));

    const QString mainValue = settings->AsString(QStringLiteral("path=main=%Anwendungsdaten%\\Pedavo_Service"));
    const QString mainPath = ReplaceFirstCaption(mainValue, settings->AsString(SettingsAddress::kHostingDescription));
    // A main folder the file gave by a guess between encodings is used only
    // where it exists: made anew, it and every working folder in it would be
    // twins of the real ones. Without it the default main folder serves.
    QString mainRefusal;
    modFiles::SetFolderItem_Main(settings->Folder_FromValue(mainValue, mainPath, &mainRefusal));

    QString logRefusal;
    if (Logging(false)) {
        const QString logValue = settings->AsString(QStringLiteral("path=log=%main%\\Protokolle"));
        const QString logPath = ReplaceFirstCaption(logValue, settings->AsString(SettingsAddress::kHostingDescription));
        // A log folder the file gave by a guess between encodings is written
        // into only where it exists; the log files stay none otherwise.
        const bool logFolder =
            !settings->Folder_FromValue(logValue, logPath, &logRefusal).IsNull() || logRefusal.isEmpty();
        // A file set up anew (another day, another folder) starts with its own
        // header block; otherwise its first entries would run on under the
        // header of a file this controller wrote before.
        const auto setUp = [&](FolderItem& file, bool& headerDone, const char* name) {
            const FolderItem fresh =
                logFolder ? File_GetFolderItem(logPath, QString::fromLatin1(name), true, false, QStringLiteral(".log"),
                                               false)
                          : FolderItem();
            if (fresh != file)
                headerDone = false;
            file = fresh;
        };
        // The entries that setting up the four files writes reach each file
        // in one write, however the set-up ends.
        ebHoldingAppends = true;
        struct Release {
            CController& Controller;
            ~Release() { Controller.WriteHeldAppends(); }
        } release{*this};
        setUp(Debug_FolderItem, ebDebug_HeaderDone, "Debug");
        setUp(Error_FolderItem, ebError_HeaderDone, "Fehler");
        setUp(Hint_FolderItem, ebHint_HeaderDone, "Hinweise");
        setUp(Change_FolderItem, ebChange_HeaderDone, "Protokoll");
    }
    // What the load of the settings file found wrong (it could not read it,
    // gave up beside a save that made no progress, or an entry beside it that
    // does not count shows it half-written) is an error of its own.
    if (const QString problem = settings->LoadProblemText(); !problem.isEmpty())
        Error(problem, QStringLiteral("CController.Open"));
    for (const QString& refusal : {mainRefusal, logRefusal})
        if (!refusal.isEmpty())
            Error(refusal, QStringLiteral("CController.Open"));
    // Where the file lies without locks, other instances cannot be kept out;
    // where others could have put its folder, it may be another's.
    for (const QString& notice : {settings->LoadNoticeText(), settings->LoadFolderText()})
        if (!notice.isEmpty() && FirstTimeThisRun(notice))
            Error(notice, QStringLiteral("CController.Open"));

    auto sv = std::make_shared<CSettingsIni>();
    sv->WindowsANSI = true;
    eoSettings_SV = sv;

    const QString svName = settings->AsString(QStringLiteral("system=sv"));
    if (svName.isEmpty())
        return true;

    const FolderItem resources = modFiles::FolderItem_Res();
    if (!resources.IsNull()) {
        const FolderItem svFolder = resources.Child(QStringLiteral("sv"));
        if (!svFolder.IsNull()) {
            // The solution dialog offers "x.INI" as "x": on a file system that
            // counts letter case, find the description by its name alone.
            QString fileName = svName + QStringLiteral(".ini");
            if (!svFolder.Child(fileName).Exists())
                for (const QString& entry : modFiles::Folder_EntryNames(svFolder))
                    if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
                        fileName = entry;
                        break;
                    }
            sv->SetFile(modFiles::FolderItem_File(modExtends::Data_AbsolutePath(svFolder), fileName));
        }
    }
    if (!sv->File().IsNull() && sv->File().Exists())
        sv->Load();
    return true;
}

std::shared_ptr<CProgress> CController::Progress() {
    if (!eoProgress)
        eoProgress = CProgress::Create();
    return eoProgress;
}

QString CController::Send_TestMail() {
    const CSettingsRef settings = eoSettings_Sys;
    if (!settings)
        return QStringLiteral("Keine Einstellungen geöffnet!");
    const QString lineEnd = modDecode::NativeLineEnd();
    QString body = QStringLiteral("Die Email-Funktion des Serviceprogramms funktioniert mit diesen Einstellungen:") +
                   lineEnd;

    std::unique_ptr<CEmailSenderSMTP> sender;
    if (settings->AsBoolean(SettingsAddress::kSmtpUseSendmail)) {
        const QString command = settings->AsString(SettingsAddress::kSmtpSendmail);
        sender = std::make_unique<CEmailSenderSMTP>(command);
        body += lineEnd + QStringLiteral("Sendmail: ") + command;
    } else {
        const QString host = settings->AsString(SettingsAddress::kSmtpHost);
        const qint64 port = settings->AsInteger(SettingsAddress::kSmtpPort);
        const QString username = modCrypt::SettingsvalueToPwd(settings->AsString(SettingsAddress::kSmtpUsername));
        const qint64 timeout = settings->AsInteger(SettingsAddress::kSmtpTimeout);
        const qint64 connectionType = settings->AsInteger(SettingsAddress::kSmtpConnectionType);
        const QString password = modCrypt::SettingsvalueToPwd(settings->AsString(SettingsAddress::kSmtpPassword));
        sender = std::make_unique<CEmailSenderSMTP>(host, port, connectionType > 0, timeout, username, password);
        body += lineEnd + QStringLiteral("Host: ") + host + lineEnd + QStringLiteral("Port: ") + QString::number(port) +
                lineEnd + QStringLiteral("Benutzername: ") + username;
    }
    sender->Set_Header_XMailer(QStringLiteral("Pedavo Service ") + modSystem::App_Version(true, false));

    const QStringList to = settings->AsString(SettingsAddress::kSmtpTo).split(QLatin1Char(';'));
    const QString from = settings->AsString(SettingsAddress::kSmtpFrom);
    const QString subject =
        ReplaceFirstCaption(QStringLiteral("Test E-Mail: ") +
                                settings->AsString(SettingsAddress::kSmtpSubject).trimmed(),
                            settings->AsString(kHostingDescription));
    return sender->Send(from, to, subject, body, {});
}

CSettingsRef CController::Settings_SV() const { return eoSettings_SV; }

CSettingsRef CController::Settings_Sys() const { return eoSettings_Sys; }

// ---- Log file format ------------------------------------------------------------------

FolderItem CController::File_GetFolderItem(const QString& folderPath, const QString& name, bool stamped,
                                           bool withTime, const QString& extension, bool stampFirst) {
    static const QString kSource = QStringLiteral("CController.File_GetFolderItem");
    const FolderItem folder = modFiles::FolderItem_Path(folderPath);
    if (folder.IsNull()) {
        Error(QStringLiteral("Ordner '") + folderPath + QStringLiteral("' ist ungültig."), kSource, false, nullptr);
        return FolderItem();
    }
    if (!folder.Exists()) {
        Error(QStringLiteral("Ordner '") + folderPath + QStringLiteral("' (") + folder.NativePath() +
                  QStringLiteral(") ist nicht verfügbar."),
              kSource, false, nullptr);
        return FolderItem();
    }
    if (!modExtends::IsFolderOrVolume(folder)) {
        Error(folder.NativePath() + QStringLiteral(" ist kein Ordner."), kSource, false, nullptr);
        return FolderItem();
    }

    QString fileName = name;
    if (stamped) {
        const QDateTime now = LocalNow();
        QString stamp;
        if (withTime) {
            stamp = Stamp(now);
            stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
            stamp.replace(QLatin1Char(' '), QLatin1Char('T'));
        } else {
            stamp = now.toString(QStringLiteral("yyyy-MM-dd"));
        }
        fileName = stampFirst ? stamp + QLatin1Char('_') + name : name + QLatin1Char('_') + stamp;
    }
    fileName = modFiles::TrimFileName(fileName);

    const FolderItem file = folder.Child(fileName + extension);
    Debug(QString(), QStringLiteral("Datei '") + file.NativePath() + QStringLiteral("' initialisiert."));
    return file;
}

void CController::File_AppendHeader(const FolderItem& file, const QString& title) {
    if (file.IsNull())
        return;
    Append(file, HeaderLines(title));
}

void CController::File_AppendLine(const FolderItem& file, const QString& text, bool stamped) {
    if (file.IsNull())
        return;
    Append(file, EntryLine(text, stamped));
}

QString CController::HeaderLines(const QString& title) {
    const QString lineEnd = modDecode::NativeLineEnd();
    return lineEnd + kDashes + lineEnd + title + QStringLiteral(" vom ") + Stamp(LocalNow()) + lineEnd +
           QStringLiteral("Version: ") + modSystem::App_Version(true, false) + lineEnd + kDashes + lineEnd;
}

QString CController::EntryLine(const QString& text, bool stamped) {
    const QString lineEnd = modDecode::NativeLineEnd();
    QString line = text;
    if (stamped && !text.isEmpty()) {
        const QString stamp = Stamp(LocalNow());
        const QString gap = QStringLiteral("  \t");
        if (!text.contains(lineEnd)) {
            line = stamp + gap + text;
        } else {
            const QString indent(kStampWidth, QLatin1Char(' '));
            const QStringList parts = text.split(lineEnd);
            line.clear();
            for (qsizetype i = 0; i < parts.size(); ++i)
                line += (i == 0 ? stamp : indent) + gap + parts.at(i) + lineEnd;
            line = modStrings::RemoveRightChar(line, QString(), true);
        }
    }
    return line + lineEnd;
}

void CController::Append(const FolderItem& file, const QString& text) {
    const QByteArray bytes = TextCodec::Encode(text, modDivers::System_TextEncoding().constData());
    if (!ebHoldingAppends) {
        AppendBytes(file, bytes);
        return;
    }
    for (auto& [held, heldBytes] : eaHeldAppends) {
        if (held == file) {
            heldBytes += bytes;
            return;
        }
    }
    eaHeldAppends.append({file, bytes});
}

void CController::WriteHeldAppends() {
    ebHoldingAppends = false;
    const auto held = std::exchange(eaHeldAppends, {});
    for (const auto& [file, bytes] : held) AppendBytes(file, bytes);
}
