/*
 * Produces texts about the running application, the machine and the user, and the values sent with
 * an update request. Application values come from the infApp that AppAccess::App() returns,
 * falling back to the build's own version or the executable's display name when there is none.
 * Machine values come from environment variables, the kernel version and the output of small
 * commands run through Internal::RunCommand. The command runner and the OS version source can be
 * replaced through the Internal setters; both share gSeamMutex, and setting one registers a reset
 * with TestSeams.
 */
#include "modSystem.h"
#include "core/values/TestSeams.h"

#include "app/interfaces/AppAccess.h"
#include "core/text/modConvert.h"
#include "core/text/modExtends.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace modSystem {
namespace {

// Guards gCommandRunner and gOSVersionSource so that a replacement is never set while it is being
// read.
QMutex gSeamMutex;
Internal::CommandRunner gCommandRunner;
std::function<MacOSVersionInfo()> gOSVersionSource;

VersionData CurrentVersion() {
    // Without an application object the version compiled into this build is used, so the version
    // texts still work before the application exists.
    if (infApp* app = AppAccess::App())
        return app->AppVersion();
    return VersionData::ThisBuild();
}

DateRef CurrentBuildDate() {
    if (infApp* app = AppAccess::App())
        return app->AppBuildDate();
    // nullptr when there is no application, which App_StageCode treats as having no build date.
    return nullptr;
}

QString BundleDisplayName() {
    const FolderItem bundle = modFiles::FolderItem_Exe();
    // Empty when no folder item for the executable is found.
    return bundle ? bundle.DisplayName() : QString();
}

// Waits up to 5 s for the start and 10 s for the end; a process that times out is killed and given
// one more second. If the process never starts, Started stays false; a timeout or an abnormal exit
// gives ExitCode -1. Only standard output is kept, because the channels are separate and standard
// error is never read.
Internal::CommandResult RealRunCommand(const QString& program, const QStringList& arguments) {
    Internal::CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return result;
    result.Started = true;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        result.ExitCode = -1;
        return result;
    }
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

// Two dates on the same calendar day (year-month-day).
bool SameDay(const Date& a, const Date& b) {
    return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

// The short date with a year 20yy written with two digits.
QString ShortDateTwoDigitYear(const DateRef& date) {
    // If ShortDateNB gives "05.03.2024", this yields "05.03.24"; only the first ".20" is replaced,
    // and a date without one is returned unchanged.
    QString text = modExtends::ShortDateNB(date);
    const qsizetype at = text.indexOf(QLatin1String(".20"));
    if (at >= 0)
        text.replace(at, 3, QStringLiteral("."));
    return text;
}

QString UpToFirstDot(const QString& text) {
    // Cuts a host name at its first dot, so "a.b.c" becomes "a"; text without a dot is returned
    // whole.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

}  // namespace

// ---- Application texts --------------------------------------------------------

QString App_Title(bool withEdition) {
    infApp* app = AppAccess::App();
    // Without an application the display name is answered whatever withEdition says.
    if (!app)
        return BundleDisplayName();
    if (!withEdition)
        return app->Title();
    // trimmed drops the space that is left over when the edition is empty.
    return QString(app->Title() + QLatin1Char(' ') + app->Edition()).trimmed();
}

QString App_VLMTitle(bool withEdition) {
    // The "VLM " prefix is added only when an application exists.
    if (!AppAccess::App())
        return BundleDisplayName();
    return QStringLiteral("VLM ") + App_Title(withEdition);
}

QString App_TitleAdditional() {
    infApp* app = AppAccess::App();
    return app ? app->Edition() : QString();
}

QString App_TitleAndVersion() {
    // Starts with the edition, or with the title when the edition is empty, and then adds the
    // version with its bug number: edition "Pro" and version 24.1.3 give "Pro 2024.1.3".
    QString head = App_TitleAdditional();
    if (head.isEmpty())
        head = App_Title(false);
    return head + QLatin1Char(' ') + App_Version(true, false);
}

QString App_Version(bool withBug, bool withNonRelease) {
    const VersionData version = CurrentVersion();
    // Major is stored relative to 2000: Major 24, Minor 1, Bug 3 and NonRelease 7 give "2024.1",
    // "2024.1.3" with withBug, and "2024.1.3.7" with withNonRelease, which also brings in the bug
    // number.
    QString text = QString::number(2000 + version.Major) + QLatin1Char('.') + QString::number(version.Minor);
    if (withBug || withNonRelease)
        text += QLatin1Char('.') + QString::number(version.Bug);
    if (withNonRelease)
        text += QLatin1Char('.') + QString::number(version.NonRelease);
    return text;
}

QString App_StageCode(bool withBuildDate, bool shortForm) {
    QString datePart;
    const DateRef build = withBuildDate ? CurrentBuildDate() : nullptr;
    // The date part is built first and appended to the stage word. The short form shows the German
    // word for today or yesterday with the time, or else only the short date; the long form uses "
    // vom " with both date and time.
    if (build) {
        if (shortForm) {
            const DateRef today = Date::Now();
            // yesterday is a separate copy moved back one day, so today stays unchanged for the
            // first comparison.
            const DateRef yesterday = Date::Copy(*today);
            modExtends::IncDay(yesterday, -1);
            if (SameDay(*build, *today))
                datePart = QStringLiteral(", Heute ") + modExtends::ShortTimeNB(build);
            else if (SameDay(*build, *yesterday))
                datePart = QStringLiteral(", Gestern ") + modExtends::ShortTimeNB(build);
            else
                datePart = QStringLiteral(", ") + ShortDateTwoDigitYear(build);
        } else {
            datePart = QStringLiteral(" vom ") + ShortDateTwoDigitYear(build) + QLatin1Char(' ') +
                       modExtends::ShortTimeNB(build);
        }
    }

    switch (CurrentVersion().StageCode) {
    case VersionData::kStageDevelopment:
        return (shortForm ? QStringLiteral("Dev") : QStringLiteral("Development")) + datePart;
    case VersionData::kStageAlpha:
        return QStringLiteral("Alpha") + datePart;
    // In the long form a branch "beta_X" gives "Beta X" without the date, any other non-empty
    // branch is shown as it is with the date, and an empty branch or a bare "beta_" gives "Beta"
    // with the date.
    case VersionData::kStageBeta: {
        if (shortForm)
            return QStringLiteral("Beta") + datePart;
        const QString branch = App_BranchCode();
        const QLatin1String prefix("beta_");
        if (branch.startsWith(prefix, Qt::CaseInsensitive) && branch.size() > prefix.size())
            return QStringLiteral("Beta ") + branch.mid(prefix.size());
        if (!branch.isEmpty() && !branch.startsWith(prefix, Qt::CaseInsensitive))
            return branch + datePart;
        return QStringLiteral("Beta") + datePart;
    }
    case VersionData::kStageFinal:
        return QStringLiteral("Final") + datePart;
    // An unknown stage code answers an empty text, which drops the date part as well.
    default:
        return {};
    }
}

QString App_BranchCode() {
    switch (CurrentVersion().StageCode) {
    case VersionData::kStageFinal:
        return {};
    case VersionData::kStageDevelopment:
        return QStringLiteral("dev");
    case VersionData::kStageAlpha:
        return QStringLiteral("alpha");
    default:
        break;
    }
    // Only the beta stage and unknown stages reach this point; the trimmed content of the branch
    // file is the answer, and a missing resources folder or file gives an empty text.
    const FolderItem resources = modFiles::FolderItem_BundleResources();
    if (!resources)
        return {};
    const FolderItem file = resources.Child(QStringLiteral("BranchCode.txt"));
    if (!file.Exists())
        return {};
    return modFiles::ReadTextFile(file).trimmed();
}

bool App_StartedFromCache() {
    // True only when the folder holding the executable's item has the fixed cache folder name,
    // compared in lower case.
    const FolderItem bundle = modFiles::FolderItem_Exe();
    if (!bundle)
        return false;
    const FolderItem parent = bundle.Parent();
    if (!parent)
        return false;
    return parent.DisplayName().toLower() == QLatin1String("pedavo cache");
}

QString App_Target() { return QStringLiteral("OS X"); }
QString App_Target_About() { return QStringLiteral("Linux"); }

// ---- Machine values -------------------------------------------------------------

QString System_Computername() {
    // Tries COMPUTERNAME first, then HOSTNAME cut at its first dot, then the output of the
    // hostname command. Output starting with "shell " in any case is treated as having no name.
    QString name = qEnvironmentVariable("COMPUTERNAME").trimmed();
    if (!name.isEmpty())
        return name;
    name = UpToFirstDot(qEnvironmentVariable("HOSTNAME"));
    if (!name.isEmpty())
        return name;
    const Internal::CommandResult result = Internal::RunCommand(QStringLiteral("hostname"), {});
    if (!result.Started)
        return {};
    const QString output = result.Output.trimmed();
    if (output.startsWith(QLatin1String("shell "), Qt::CaseInsensitive))
        return {};
    return UpToFirstDot(output);
}

QString User_Name() {
    // USERNAME wins when it is set and non-empty; otherwise USER is answered, which may also be
    // empty.
    const QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

QString User_Domain() {
    // Reads the dotted host name: with two parts the first is taken and with three the middle one,
    // lower-cased, so "a.b" gives "a" and "a.b.c" gives "b". One part, or four or more, give an
    // empty text.
    const Internal::CommandResult result = Internal::RunCommand(QStringLiteral("hostname"), {});
    if (!result.Started)
        return {};
    const QStringList parts = result.Output.trimmed().split(QLatin1Char('.'));
    if (parts.size() == 2)
        return parts[0].toLower();
    if (parts.size() == 3)
        return parts[1].toLower();
    return {};
}

QString System_Version(bool withBugFix) {
    // Major.Minor, with the third number appended when asked, as in 6.1 or 6.1.0 for the kernel
    // release in the comment below.
    const MacOSVersionInfo info = System_Version_MacOS();
    QString text = QString::number(info.Major) + QLatin1Char('.') + QString::number(info.Minor);
    if (withBugFix)
        text += QLatin1Char('.') + QString::number(info.BugFix);
    return text;
}

MacOSVersionInfo System_Version_MacOS() {
    {
        // A replacement runs while gSeamMutex is held, so it must not call SetOSVersion or
        // SetCommandRunner, which lock the same non-recursive QMutex.
        QMutexLocker lock(&gSeamMutex);
        if (gOSVersionSource)
            return gOSVersionSource();
    }
    // The kernel's release ("6.1.0-18-amd64") gives the three numbers here.
    MacOSVersionInfo info;
    // Only the leading digits are read: a missing minor or third group captures empty text, which
    // converts to 0, and a kernel version that does not start with a digit leaves info as
    // default-constructed.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(QSysInfo::kernelVersion());
    if (match.hasMatch()) {
        info.Major = match.captured(1).toLongLong();
        info.Minor = match.captured(2).toLongLong();
        info.BugFix = match.captured(3).toLongLong();
    }
    return info;
}

// ---- Values of the update request -----------------------------------------------

QString Update_Product_Name() { return QStringLiteral("Service"); }

QString Update_App_StageCode() {
    // Lower-case stage names for the request; an unknown stage gives "undefined".
    switch (CurrentVersion().StageCode) {
    case VersionData::kStageDevelopment: return QStringLiteral("dev");
    case VersionData::kStageAlpha: return QStringLiteral("alpha");
    case VersionData::kStageBeta: return QStringLiteral("beta");
    case VersionData::kStageFinal: return QStringLiteral("final");
    default: return QStringLiteral("undefined");
    }
}

QString Update_App_Plattform() { return QStringLiteral("64BitX86ARM"); }
QString Update_App_Framework() { return QStringLiteral("Cocoa"); }
QString Update_OS_Type() { return QStringLiteral("Mac"); }

QString Update_OS_Version() {
    const MacOSVersionInfo info = System_Version_MacOS();
    // The three numbers are joined by this one character instead of by dots.
    const QChar section(0x00A7);
    return QString::number(info.Major) + section + QString::number(info.Minor) + section +
           QString::number(info.BugFix);
}

QString Update_OS_Platform() {
    // Runs uname -m and answers the first table entry whose text occurs anywhere in the output,
    // ignoring case, so "armv7l" maps to 32BitARM. A failed run or no match gives "undefined".
    const Internal::CommandResult result = Internal::RunCommand(QStringLiteral("uname"), {QStringLiteral("-m")});
    if (!result.Started || result.ExitCode != 0)
        return QStringLiteral("undefined");
    static const std::pair<const char*, const char*> table[] = {
        {"x86_64", "64BitX86"}, {"i386", "32BitX86"},  {"i686", "32BitX86"},  {"arm64", "64BitARM"},
        {"armv6", "32BitARM"},  {"armv7", "32BitARM"}, {"armv8", "64BitARM"}, {"aarch64", "64BitARM"},
    };
    for (const auto& [contained, answer] : table) {
        if (result.Output.contains(QLatin1String(contained), Qt::CaseInsensitive))
            return QString::fromLatin1(answer);
    }
    return QStringLiteral("undefined");
}

// ---- Conversions and desktop services ---------------------------------------------

double Version_StringToFloat(const QString& version, bool withBug) {
    const QString text = version.trimmed();
    if (text.isEmpty())
        return 0;
    // Each dot field goes through AlphaToInt; the minor adds thousandths and the bug number
    // millionths. If the fields convert to their numbers, "24.1.3" gives 24.001, or 24.001003 with
    // withBug; missing fields count as 0.
    const QStringList fields = text.split(QLatin1Char('.'));
    auto field = [&](int index) -> double {
        return index < fields.size() ? double(modConvert::AlphaToInt(fields[index])) : 0.0;
    };
    double result = field(0) + field(1) / 1000.0;
    if (withBug)
        result += field(2) / 1000.0 / 1000.0;
    return result;
}

QString Error_Name(const std::exception* error) {
    if (!error)
        return {};
    // The caption is looked up in a table of German descriptions, ignoring case. An empty caption
    // or "Unknown RuntimeException" becomes RuntimeException with the unknown-error text. The
    // answer is "description (Type)", or "(Type)" when the type is not in the table.
    QString typeName = modExtends::ExceptionTypeCaption(*error);
    QString description;
    if (typeName.isEmpty() || typeName == QLatin1String("Unknown RuntimeException")) {
        typeName = QStringLiteral("RuntimeException");
        description = QStringLiteral("Unbekannter Fehler");
    } else {
        static const std::pair<const char*, const char*> table[] = {
            {"IgnoreException", "Dieser Fehler kann ignoriert werden."},
            {"LogicException", "Fehler in der Bearbeitungslogik."},
            {"LockException", "Datensatz oder Tabelle gesperrt."},
            {"DBException", "Die Datenbank hat einen Fehler verursacht."},
            {"FunctionNotFoundException", "Funktion nicht gefunden."},
            {"NilObjectException", "Objekt nicht vorhanden."},
            {"OutOfBoundsException", "Wert ist ausserhalb des gültigen Bereichs."},
            {"OutOfMemoryException", "Zuwenig Arbeitsspeicher vorhanden."},
            {"ThreadAlreadyRunningException", "Hintergrundbearbeitung wird bereits ausgeführt."},
            {"ThreadAccessingUIException", "Hintergrundbearbeitung greift auf die grafische Benutzeroberfläche zu."},
            {"TypeMismatchException", "Datentypen stimmen nicht überein."},
            {"SOAPException", "SOAP kann nicht verarbeitet werden."},
            {"XMLDOMException", "XML kann nicht verarbeitet werden."},
            {"XMLException", "XML kann nicht verarbeitet werden."},
            {"XMLReaderException", "XML kann nicht verarbeitet werden."},
            {"UnsupportedFormatException", "Das Format wird nicht unterstützt."},
            {"IOException", "Lese/Schreibfehler"},
            {"StackOverflowException", "Zuviele verschachtelte Aufrufen."},
            {"RegistryAccessErrorException", "Es kann nicht auf die Registry zugegriffen werden."},
            {"KeyNotFoundException", "Schlüssel nicht gefunden."},
        };
        for (const auto& [name, text] : table) {
            if (typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                description = QString::fromUtf8(text);
                break;
            }
        }
    }
    if (description.isEmpty())
        return QLatin1Char('(') + typeName + QLatin1Char(')');
    return description + QStringLiteral(" (") + typeName + QLatin1Char(')');
}

QString Error_Name(const std::exception_ptr& error) {
    if (!error)
        return {};
    // Rethrows to get back the std::exception; anything not derived from it gets the fixed
    // unknown-error text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return Error_Name(&e);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler (RuntimeException)");
    }
}

QString System_Text(const QString& text) {
    // Keeps the text before the first "|", so "A|B" gives "A"; text without one is returned whole.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    return bar < 0 ? text : text.left(bar);
}

QString Wiki_StartAddress() { return QStringLiteral("https://hilfe.pedavo.de/wiki/"); }

namespace Internal {

void SetCommandRunner(CommandRunner runner) {
    // Setting a runner registers its reset with TestSeams first; an empty function registers
    // nothing and brings back RealRunCommand.
    if (runner)
        TestSeams::Remember("modSystem.CommandRunner", [] { SetCommandRunner({}); });
    QMutexLocker lock(&gSeamMutex);
    gCommandRunner = std::move(runner);
}

CommandResult RunCommand(const QString& program, const QStringList& arguments) {
    // The current runner is fetched through TestSeams::Current; an empty one means the real
    // QProcess path.
    const CommandRunner runner = TestSeams::Current(gSeamMutex, gCommandRunner);
    return runner ? runner(program, arguments) : RealRunCommand(program, arguments);
}

void SetOSVersion(std::function<MacOSVersionInfo()> source) {
    // Setting a source registers its reset with TestSeams; an empty function brings back the
    // kernel-version parsing.
    if (source)
        TestSeams::Remember("modSystem.OSVersion", [] { SetOSVersion({}); });
    QMutexLocker lock(&gSeamMutex);
    gOSVersionSource = std::move(source);
}

}  // namespace Internal

}  // namespace modSystem
