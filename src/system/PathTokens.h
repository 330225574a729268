#pragma once

#include "system/FolderItem.h"

#include <QString>
#include <optional>

// Path tokens and the program's known folders (module modFiles).
//
// Stored path texts (settings, task files) may hold tokens in percent signs,
// "%main%\Protokolle" or "%Anwendungsdaten%\Pedavo_Service", and separate
// their elements by "\", ":" or "/" alike. The service program reads the same
// settings file, so the token names, their meaning and the separator rules
// are an external format. Absolute path texts are the colon form of
// modExtends::Data_AbsolutePath ("<volume>:home:anna:" for a folder).
//
// Where the known folders lie on this system (see README, "Known folders"):
//   documents  QStandardPaths::DocumentsLocation   (XDG_DOCUMENTS_DIR)
//   desktop    QStandardPaths::DesktopLocation     (XDG_DESKTOP_DIR)
//   temporary  QStandardPaths::TempLocation        (TMPDIR or /tmp)
//   pictures   QStandardPaths::PicturesLocation    (XDG_PICTURES_DIR)
//   home       QStandardPaths::HomeLocation
//   user data  QStandardPaths::GenericDataLocation (XDG_DATA_HOME, ~/.local/share)
//   shared     PV_SHARED_DATA_DIR when set; else the first system-wide
//              XDG_DATA_DIRS entry that exists and is writable; else the
//              user data folder
//   applications  /opt (where a program bundle lies when it is installed)
// The bundle: <bundle>.app/Contents/MacOS/<executable>, with Contents/Resources
// and Contents/SharedSupport beside MacOS.
//
// Nothing here shows a message or writes a log line; a missing folder gives a
// null FolderItem and a token whose folder is missing stays in the text.
// The module values are locked, so any thread may ask; the folders are
// created and searched on the calling thread.
namespace modFiles {

// ---- Module values ------------------------------------------------------------

// The folder of "%main%". Empty at start; the controller sets it. When a text
// with "%main%" is expanded while it is empty, it becomes the documents
// folder's child named after the application title (and stays so).
FolderItem FolderItem_Main();
void SetFolderItem_Main(const FolderItem& folder);
// The folders of "%schuldokumente%" and "%vorlagen%"; nothing in this program
// sets them, so those tokens stay in the text.
FolderItem FolderItem_Schooldocuments();
void SetFolderItem_Schooldocuments(const FolderItem& folder);
FolderItem FolderItem_Templates();
void SetFolderItem_Templates(const FolderItem& folder);

// ---- Known folders ------------------------------------------------------------

// The application bundle: the folder three levels above the running
// executable; none when the executable or a level is missing.
FolderItem FolderItem_Exe();
// The start executable, searched on first use (FolderItem_StartExe_Search,
// which gives FolderItem_Exe) and kept while it is not none.
FolderItem FolderItem_StartExe();
FolderItem FolderItem_StartExe_Search();
// The folder that holds the start executable (the program folder).
FolderItem FolderItem_App();
// Contents/SharedSupport of the bundle when it is a folder ("%res%").
FolderItem FolderItem_Res();
// Contents/Resources of the bundle when it is a folder (pictures, scripts).
FolderItem FolderItem_BundleResources();
FolderItem FolderItem_Documents();
FolderItem FolderItem_Desktop();
FolderItem FolderItem_TempFolder();
FolderItem FolderItem_Pictures();
FolderItem FolderItem_UserHome();
// The user's application-data folder ("%appdata%").
FolderItem FolderItem_UserAppData();
// The application-data folder shared by all users ("%anwendungsdaten%"),
// which the service program shares.
FolderItem FolderItem_SharedAppData();
// The system's applications folder.
FolderItem FolderItem_Applications();

// The customer certificate "<name>_Kunde.crt" beside the program's settings
// file (the CSettingsIni of the application's Settings_App); it need not
// exist. None for an empty name or without such a store and file.
FolderItem FolderItem_Zertifikat_Kunde(const QString& name);
// The customer certificate when it exists; else "<name>.crt" in the resources
// folder when there is one; else what the customer lookup gave.
FolderItem FolderItem_Zertifikat(const QString& name);

// ---- Path texts -----------------------------------------------------------------

// Expands every token, in at most 25 passes of the token table; each pass
// replaces the first occurrence of every token it finds (letter case not
// counted). Unknown tokens and lone "%" stay.
QString Path_Variable(const QString& text);
// Path_Variable when the text holds a "%", then Path_Trim with normalising.
// A text that starts with "/" (after the expansion) is a native absolute path:
// it gives the absolute path text of that place ("/tmp/x" -> "Root:tmp:x");
// "\" and ":" in it separate as in every stored text, so the service reads
// the stored text alike.
// The second text changes nothing (every caller passes "").
QString Path_Full(const QString& text, const QString& unused = QString());
// A known folder at the head of an absolute path text written back as its
// token ("%Desktop%:Export"); the text unchanged without a match.
QString Path_Short(const QString& text, const QString& unused = QString());
// The path as the user's system writes it, for texts that are only shown
// ("/home/anna/Pedavo_Service"): tokens expanded, then the native path of the
// place it names. A text that names no place comes back unchanged; "" stays "".
// Stored values keep their own form.
QString Path_Native(const QString& text);
// "" for a blank text; with normalise the separators are replaced; a text of
// four or more characters loses one trailing ":", "/" or "\".
QString Path_Trim(const QString& text, bool normalise);
// Every "\" and "/" becomes ":", except in texts that hold "://".
QString Path_ReplaceSeparators(const QString& text);
// The first occurrence of the token replaced by the folder's absolute path
// text without its trailing separator; the text unchanged for a null folder.
QString Path_ReplaceToken(const QString& text, const QString& token, const FolderItem& folder);

// ---- Path texts to file references ----------------------------------------------

// Resolves a stored path text to a folder, creating every missing level. The
// result may name a folder whose creation failed; callers test Exists. The
// empty text gives the program folder.
FolderItem FolderItem_Path(const QString& text);
// The child "name" of FolderItem_Path(folderText) (the folder is created, the
// child need not exist); none when the folder gives none.
FolderItem FolderItem_File(const QString& folderText, const QString& name);
// A reference for an absolute path text, or for a native absolute path (a
// text starting with "/"), without token expansion; the empty text gives the
// program folder; a text that cannot be converted gives none.
FolderItem GetFolderItem_FromAbsolutePath(const QString& text);
FolderItem FolderItem_From(const QString& text);

// ---- Seams for tests --------------------------------------------------------------

namespace Internal {

enum class KnownFolder { Documents, Desktop, Temp, Pictures, UserHome, UserAppData, SharedAppData, Applications };

// Pins a known folder: a FolderItem (a null one means "the system has none"),
// or std::nullopt to return to the system's folder.
void SetKnownFolder(KnownFolder kind, std::optional<FolderItem> folder);
// Pins the running executable's native path ("" returns to the real one) and
// forgets the remembered start executable.
void SetExecutablePath(const QString& nativePath);
// Forgets every pinned folder, the executable path and the module values.
void ResetAll();

}  // namespace Internal

}  // namespace modFiles
