#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <functional>

// Questions about the running application and the machine (the desktop
// services are in system/desktop/modSystem_Desktop.h). No state: every function computes its answer anew.
// Text comparisons ignore letter case. The application's title, edition, log,
// version data and build date come from the application object
// (AppAccess::App(), infApp); without one the version data of this build and
// no build date are used.
namespace modSystem {

// Operating-system version: major, minor and bug-fix number.
struct MacOSVersionInfo {
    qint64 Major = 0;
    qint64 Minor = 0;
    qint64 BugFix = 0;
};

// ---- Application texts ------------------------------------------------------

// The application's Title, with the edition "Title Edition" trimmed. Without
// an application object: the display name of the application bundle, or "".
QString App_Title(bool withEdition);
// "VLM " + App_Title; without an application object the bare bundle name.
QString App_VLMTitle(bool withEdition);
// The application's Edition; "" without an application object.
QString App_TitleAdditional();
// The edition (or the title when the edition is empty), " ", the version with
// the third number ("Pedavo Service 2024.1.1").
QString App_TitleAndVersion();
// (2000 + major) "." minor; with either flag "." third number; with the
// second flag also "." non-release number.
QString App_Version(bool withBug, bool withNonRelease = false);
// The stage caption ("Development", "Alpha", beta form, "Final"), with the
// build date when withBuildDate is set, in the short form with shortForm.
QString App_StageCode(bool withBuildDate, bool shortForm);
// "" final, "dev", "alpha"; a beta build reads Resources/BranchCode.txt.
QString App_BranchCode();
// True when the folder holding the application bundle is named "pedavo cache".
bool App_StartedFromCache();
QString App_Target();        // "OS X"
// The platform the about box names, "Linux"; the update request keeps
// sending its own platform values (Update_App_Plattform and the OS type).
QString App_Target_About();

// ---- Machine values ---------------------------------------------------------

// COMPUTERNAME trimmed; else HOSTNAME up to its first "."; else the output of
// "hostname" up to its first "." (output starting with "shell " counts as none).
QString System_Computername();
// USERNAME, else USER.
QString User_Name();
// From the output of "hostname": the first of two labels, the second of
// three, "" otherwise; lower-cased.
QString User_Domain();
// "major.minor", with the flag "major.minor.bugfix".
QString System_Version(bool withBugFix);
MacOSVersionInfo System_Version_MacOS();

// ---- Values of the update request -------------------------------------------

QString Update_Product_Name();    // "Service"
QString Update_App_StageCode();   // "dev", "alpha", "beta", "final", "undefined"
QString Update_App_Plattform();   // "64BitX86ARM"
QString Update_App_Framework();   // "Cocoa"
QString Update_OS_Type();         // "Mac"
QString Update_OS_Version();      // "13§6§1"
// From "uname -m": "64BitX86", "32BitX86", "64BitARM", "32BitARM" or "undefined".
QString Update_OS_Platform();

// ---- Conversions ---------------------------------------------------------

// field1 + field2 / 1000 (+ field3 / 1000 / 1000 with the flag).
double Version_StringToFloat(const QString& version, bool withBug);
// The German description of the exception and its type name in brackets:
// "Objekt nicht vorhanden. (NilObjectException)"; "(Name)" for a type without
// description; "" for none. Understands the program's exception classes.
QString Error_Name(const std::exception* error);
QString Error_Name(const std::exception_ptr& error);
// The part before the first "|", or the text unchanged.
QString System_Text(const QString& text);
// The start address of the help wiki.
QString Wiki_StartAddress();

// ---- Seams --------------------------------------------------------------------

namespace Internal {

// What a machine command ("hostname", "uname -m") gave.
struct CommandResult {
    bool Started = false;
    int ExitCode = -1;
    QString Output;
};
using CommandRunner = std::function<CommandResult(const QString& program, const QStringList& arguments)>;
// Replaces the command runner (tests); an empty function restores the real one.
void SetCommandRunner(CommandRunner runner);
CommandResult RunCommand(const QString& program, const QStringList& arguments);

// Replaces the source of the operating-system version (tests).
void SetOSVersion(std::function<MacOSVersionInfo()> source);

}  // namespace Internal

}  // namespace modSystem
