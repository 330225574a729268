/*
 * Turns stored path texts into folder references and back, and keeps the folders those texts name.
 * Path_Variable expands percent tokens through a table whose rows look up their folder only when
 * the token occurs; Path_Full and Path_Trim bring the result to the colon form;
 * GetFolderItem_FromAbsolutePath and FolderItem_Path turn that form into a FolderItem, creating
 * missing levels; Path_Short writes a known folder at the head back as its token. The module
 * values, the cached start executable, the executable override and the pinned known folders share
 * one mutex, which is taken only around reads and writes of them. The Internal seams pin folders
 * for tests and register ResetAll with TestSeams so the pins can be undone.
 */
#include "PathTokens.h"
#include "core/values/TestSeams.h"

#include "app/interfaces/AppAccess.h"
#include "core/text/modStrings.h"
#include "system/SettingsSearch.h"
#include "system/FileHelpers.h"
#include "system/modSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <array>
#include <map>

namespace modFiles {
namespace {

// Bounds the passes in Path_Variable: a folder whose path holds a token, or a token whose folder
// is missing, keeps a "%" in the text, so without this limit the loop would not end.
constexpr int kMaxPasses = 25;

// Guards the module values below: the log writers of worker threads ask for
// the desktop and the start executable too. Never held while calling out.
QMutex gMutex;

FolderItem gMain;
FolderItem gSchooldocuments;
FolderItem gTemplates;
// The remembered start executable; a null value means "search again on the next call".
FolderItem gStartExe;  // mFolderItem_StartExe
// Set by Internal::SetExecutablePath; while empty, ExecutableFile asks the running process.
QString gExecutableOverride;
// Pins set by Internal::SetKnownFolder; a pinned null FolderItem stands for "the system has none"
// and is returned as such.
std::map<Internal::KnownFolder, FolderItem> gPinned;

// A module value read or replaced under the lock.
FolderItem Locked(const FolderItem& value) {
    QMutexLocker lock(&gMutex);
    return value;
}
void SetLocked(FolderItem& value, const FolderItem& folder) {
    QMutexLocker lock(&gMutex);
    value = folder;
}

// An empty optional means "not pinned"; a present optional may hold a null FolderItem, which
// StandardFolder then returns instead of asking the system.
std::optional<FolderItem> Pinned(Internal::KnownFolder kind) {
    QMutexLocker lock(&gMutex);
    const auto found = gPinned.find(kind);
    if (found == gPinned.end())
        return std::nullopt;
    return found->second;
}

FolderItem StandardFolder(Internal::KnownFolder kind, QStandardPaths::StandardLocation location) {
    if (const auto pinned = Pinned(kind))
        return *pinned;
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

// The override is copied under the lock and the lock released before Qt is asked. Without a
// QCoreApplication instance, the link /proc/self/exe is resolved instead; an empty result gives a
// null FolderItem.
FolderItem ExecutableFile() {
    QString path;
    {
        QMutexLocker lock(&gMutex);
        path = gExecutableOverride;
    }
    if (path.isEmpty())
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

// The folder's absolute path text ending in ":" when longer than three
// characters (how a folder head is matched and cut off).
QString FolderHeadText(const FolderItem& folder) {
    // Example: "Root:home:anna" becomes "Root:home:anna:"; a text of three characters or fewer, or
    // one that already ends in ":", is left as it is.
    QString text = modExtends::Data_AbsolutePath(folder);
    if (!text.endsWith(QLatin1Char(':')) && text.size() > 3)
        text += QLatin1Char(':');
    return text;
}

// A text that starts with "/" is a native absolute path of this system, not
// a stored text whose separators all read alike; an address ("://") is none.
bool IsNativeAbsolute(const QString& text) {
    return text.startsWith(QLatin1Char('/')) && !text.contains(QLatin1String("://"));
}

bool EndsInSeparator(const QString& text) {
    return text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
}

// The fallback is built outside the lock because it calls out. Under the lock it is stored only if
// gMain is still empty, so a folder set meanwhile by SetFolderItem_Main wins and every caller gets
// the same stored value.
FolderItem MainFolderWithDefault() {
    if (const FolderItem main = FolderItem_Main())
        return main;
    const FolderItem documents = FolderItem_Documents();
    if (!documents)
        return {};
    const FolderItem fallback = documents.Child(modSystem::App_Title(false));
    QMutexLocker lock(&gMutex);
    if (!gMain)
        gMain = fallback;
    return gMain;
}

FolderItem ParentOf(const FolderItem& item) { return item ? item.Parent() : FolderItem(); }

// Tried in this order: the LOGONSERVER variable, the root volume's name, and then the documents
// folder's absolute path; "" only when all three are empty.
QString LogonServer() {
    QString value = qEnvironmentVariable("LOGONSERVER");
    if (value.isEmpty())
        value = FolderItem::RootVolumeName();
    if (value.isEmpty()) {
        const FolderItem documents = FolderItem_Documents();
        value = documents ? modExtends::Data_AbsolutePath(documents) : QString();
    }
    return value;
}

}  // namespace

// ---- Module values ------------------------------------------------------------

FolderItem FolderItem_Main() {
    return Locked(gMain);
}
void SetFolderItem_Main(const FolderItem& folder) {
    SetLocked(gMain, folder);
}
FolderItem FolderItem_Schooldocuments() {
    return Locked(gSchooldocuments);
}
void SetFolderItem_Schooldocuments(const FolderItem& folder) {
    SetLocked(gSchooldocuments, folder);
}
FolderItem FolderItem_Templates() {
    return Locked(gTemplates);
}
void SetFolderItem_Templates(const FolderItem& folder) {
    SetLocked(gTemplates, folder);
}

// ---- Known folders ------------------------------------------------------------

FolderItem FolderItem_Exe() {
    // Each level must exist. Example: ".../X.app/Contents/MacOS/exe" goes through MacOS and
    // Contents and ends at X.app.
    const FolderItem exe = ExecutableFile();
    if (!exe.Exists())
        return {};
    FolderItem level = exe;
    for (int i = 0; i < 3; ++i) {
        level = level.Parent();
        if (!level || !level.Exists())
            return {};
    }
    return level;
}

FolderItem FolderItem_StartExe_Search() { return FolderItem_Exe(); }

// The search runs without the lock, and its result is stored only if no other thread stored one
// first. A null result is not remembered, so the search runs again on the next call.
FolderItem FolderItem_StartExe() {
    {
        QMutexLocker lock(&gMutex);
        if (gStartExe)
            return gStartExe;
    }
    const FolderItem found = FolderItem_StartExe_Search();
    QMutexLocker lock(&gMutex);
    if (!gStartExe)
        gStartExe = found;
    return gStartExe;
}

// The folder that holds the bundle, e.g. "/opt" for "/opt/X.app".
FolderItem FolderItem_App() { return ParentOf(FolderItem_StartExe()); }

FolderItem FolderItem_Res() {
    const FolderItem bundle = FolderItem_Exe();
    if (!bundle || !bundle.Exists())
        return {};
    const FolderItem res = bundle.Child(QStringLiteral("Contents")).Child(QStringLiteral("SharedSupport"));
    return modExtends::IsFolderOrVolume(res) ? res : FolderItem();
}

FolderItem FolderItem_BundleResources() {
    // Two levels up from the executable itself ("exe" → MacOS → Contents). Unlike FolderItem_Exe,
    // it does not check whether the executable exists.
    const FolderItem contents = ParentOf(ParentOf(ExecutableFile()));
    if (!contents)
        return {};
    const FolderItem resources = contents.Child(QStringLiteral("Resources"));
    return resources.IsFolder() ? resources : FolderItem();
}

FolderItem FolderItem_Documents() {
    return StandardFolder(Internal::KnownFolder::Documents, QStandardPaths::DocumentsLocation);
}

FolderItem FolderItem_Desktop() {
    return StandardFolder(Internal::KnownFolder::Desktop, QStandardPaths::DesktopLocation);
}

FolderItem FolderItem_TempFolder() { return StandardFolder(Internal::KnownFolder::Temp, QStandardPaths::TempLocation); }

FolderItem FolderItem_Pictures() {
    return StandardFolder(Internal::KnownFolder::Pictures, QStandardPaths::PicturesLocation);
}

FolderItem FolderItem_UserHome() { return StandardFolder(Internal::KnownFolder::UserHome, QStandardPaths::HomeLocation); }

FolderItem FolderItem_UserAppData() {
    return StandardFolder(Internal::KnownFolder::UserAppData, QStandardPaths::GenericDataLocation);
}

FolderItem FolderItem_SharedAppData() {
    if (const auto pinned = Pinned(Internal::KnownFolder::SharedAppData))
        return *pinned;
    const QString override = qEnvironmentVariable("PV_SHARED_DATA_DIR");
    if (!override.isEmpty())
        return FolderItem(override);
    // The system-wide data folders (XDG_DATA_DIRS) come after the user's own;
    // the first one this user may write into is shared with the service.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The user's own writable data folder also appears in this list, so it is skipped here; it is
    // reached only through the final fallback.
    for (const QString& path : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (path == user)
            continue;
        const QFileInfo info(path);
        if (info.isDir() && info.isWritable())
            return FolderItem(path);
    }
    return FolderItem_UserAppData();
}

FolderItem FolderItem_Applications() {
    if (const auto pinned = Pinned(Internal::KnownFolder::Applications))
        return *pinned;
    return FolderItem(QStringLiteral("/opt"));
}

FolderItem FolderItem_Zertifikat_Kunde(const QString& name) {
    if (name.isEmpty())
        return {};
    // Without an application object, or with an empty settings folder, there is no customer
    // certificate.
    infApp* app = AppAccess::App();
    if (!app)
        return {};
    const QString settingsFolder = app->Settings_AppFolder();
    if (settingsFolder.isEmpty())
        return {};
    const FolderItem folder(settingsFolder);
    return folder ? folder.Child(name + QStringLiteral("_Kunde.crt")) : FolderItem();
}

// The resources candidate "<name>.crt" is returned without checking that it exists. Without a
// resources folder the result is the customer reference, which may be missing or null.
FolderItem FolderItem_Zertifikat(const QString& name) {
    if (name.isEmpty())
        return {};
    const FolderItem customer = FolderItem_Zertifikat_Kunde(name);
    if (customer && customer.Exists())
        return customer;
    const FolderItem res = FolderItem_Res();
    if (res)
        return res.Child(name + QStringLiteral(".crt"));
    return customer;
}

// ---- Path texts -----------------------------------------------------------------

QString Path_ReplaceToken(const QString& text, const QString& token, const FolderItem& folder) {
    if (!folder)
        return text;
    // Trimmed without normalising, so only a trailing separator is cut. A drive head such as "C:\"
    // keeps its three characters in Path_Trim and is cut to "C:" here, so "%x%\a" becomes "C:\a"
    // and not "C:\\a".
    QString value = Path_Trim(modExtends::Data_AbsolutePath(folder), false);
    if (value.size() == 3 && value.endsWith(QLatin1String(":\\")))
        value = value.left(2);
    return modStrings::ReplaceFirst(text, token, value);
}

QString Path_Variable(const QString& text) {
    // A folder row: its token and how to find the folder (looked up anew in
    // every pass, and only when the token occurs).
    using Lookup = FolderItem (*)();
    struct FolderRow {
        const char* token;
        Lookup folder;
    };
    // Lambdas without captures convert to the Lookup function pointer. Rows are tried in this
    // order in every pass, and a folder lookup runs only when its token is found.
    static const std::array<FolderRow, 18> folderRows{{
        {"%main%", &MainFolderWithDefault},
        {"%eigene dateien%", &FolderItem_Documents},
        {"%dokumente%", &FolderItem_Documents},
        {"%schuldokumente%", &FolderItem_Schooldocuments},
        {"%personal%", &FolderItem_Documents},
        {"%desktop%", &FolderItem_Desktop},
        {"%res%", &FolderItem_Res},
        {"%program%", &FolderItem_App},
        {"%programm%", &FolderItem_App},
        {"%anwendung%", &FolderItem_App},
        {"%exe%", [] { return ParentOf(FolderItem_Exe()); }},
        {"%vorlagen%", &FolderItem_Templates},
        {"%ini%", [] { return FolderItem_Ini_Read(QString(), false); }},
        {"%anwendungsdaten%", &FolderItem_SharedAppData},
        {"%appdata%", &FolderItem_UserAppData},
        {"%bilder%", &FolderItem_Pictures},
        {"%userhome%", &FolderItem_UserHome},
        {"%temp%", &FolderItem_TempFolder},
    }};

    QString result = text;
    // Each token's first occurrence goes in each pass, so a text holding "%temp%" twice needs two
    // passes. The loop ends early as soon as no "%" is left.
    for (int pass = 0; pass < kMaxPasses && result.contains(QLatin1Char('%')); ++pass) {
        // The test ignores letter case; "%Desktop%" and "%desktop%" both match.
        auto has = [&](const char* token) { return result.contains(QLatin1String(token), Qt::CaseInsensitive); };
        if (has("%apptitle%"))
            result = modStrings::ReplaceFirst(result, QStringLiteral("%apptitle%"), modSystem::App_Title(false));
        // "%user%" does not match inside "%username%", because the "%" must follow "user"; both
        // are filled with the same name.
        for (const char* token : {"%user%", "%username%"}) {
            if (has(token)) {
                QString user = modSystem::User_Name();
                if (user.isEmpty())
                    user = QStringLiteral("Benutzer");
                result = modStrings::ReplaceFirst(result, QLatin1String(token), user);
            }
        }
        if (has("%computername%")) {
            QString computer = modSystem::System_Computername();
            if (computer.isEmpty())
                computer = QStringLiteral("Computer");
            result = modStrings::ReplaceFirst(result, QStringLiteral("%computername%"), computer);
        }
        if (has("%logonserver%"))
            result = modStrings::ReplaceFirst(result, QStringLiteral("%logonserver%"), LogonServer());
        // A null folder leaves the text unchanged, so its token stays and is found again in later
        // passes until the limit.
        for (const FolderRow& row : folderRows) {
            if (has(row.token))
                result = Path_ReplaceToken(result, QLatin1String(row.token), row.folder());
        }
    }
    return result;
}

QString Path_Full(const QString& text, const QString&) {
    // The native test runs on the expanded text before separators are replaced. Example: "/tmp/x/"
    // is normalised to ":tmp:x:", loses its trailing ":" and gets the root volume's name in front,
    // "Root:tmp:x".
    const QString expanded = text.contains(QLatin1Char('%')) ? Path_Variable(text) : text;
    QString full = Path_Trim(expanded, true);
    // A native absolute path ("/tmp/x/Export") names its place from the root:
    // its leading separator stands for the root volume.
    if (IsNativeAbsolute(expanded))
        full.prepend(FolderItem::RootVolumeName());
    return full;
}

QString Path_Short(const QString& text, const QString&) {
    if (text.isEmpty())
        return {};
    QString match = Path_Trim(text, false);
    // The text to compare gets a trailing ":" so that a folder head matches only at an element
    // boundary: "Root:home:annabel" does not match the head "Root:home:anna:".
    if (!match.endsWith(QLatin1Char(':')) && match.size() >= 4)
        match += QLatin1Char(':');

    using Lookup = FolderItem (*)();
    struct ShortRow {
        Lookup folder;
        const char* token;
    };
    // The first matching row wins, so a folder that holds another must come after it. That is why
    // %userhome% is last and %Schuldokumente% comes before %Dokumente%.
    static const std::array<ShortRow, 11> rows{{
        {&FolderItem_Schooldocuments, "%Schuldokumente%"},
        {&FolderItem_Desktop, "%Desktop%"},
        {&FolderItem_Documents, "%Dokumente%"},
        {&FolderItem_App, "%Programm%"},
        {&FolderItem_SharedAppData, "%Anwendungsdaten%"},
        {&FolderItem_TempFolder, "%Temp%"},
        {&FolderItem_Pictures, "%Bilder%"},
        {[] { return ParentOf(FolderItem_Exe()); }, "%exe%"},
        {&FolderItem_Templates, "%Vorlagen%"},
        {&FolderItem_UserAppData, "%appdata%"},
        {&FolderItem_UserHome, "%userhome%"},
    }};
    for (const ShortRow& row : rows) {
        const FolderItem folder = row.folder();
        if (!folder)
            continue;
        const QString head = FolderHeadText(folder);
        if (head.isEmpty() || !match.startsWith(head, Qt::CaseInsensitive))
            continue;
        // The rest is cut from the unchanged text, so its own separators stay. Example: head
        // "Root:home:anna:Desktop:" on "Root:home:anna:Desktop:Export" gives "%Desktop%:Export";
        // on "Root:home:anna:Desktop" it gives "%Desktop%".
        return QLatin1String(row.token) + text.mid(head.size() - 1);
    }
    return text;
}

QString Path_Native(const QString& text) {
    const QString full = Path_Full(text);
    if (full.isEmpty())
        return text;
    const FolderItem item = GetFolderItem_FromAbsolutePath(full);
    return item ? item.NativePath() : text;
}

QString Path_Trim(const QString& text, bool normalise) {
    if (text.trimmed().isEmpty())
        return {};
    QString result = normalise ? Path_ReplaceSeparators(text) : text;
    // Only one separator goes, and texts of three characters or fewer keep it: "C:\" stays,
    // "Root:" becomes "Root".
    if (result.size() >= 4 && EndsInSeparator(result))
        result.chop(1);
    return result;
}

QString Path_ReplaceSeparators(const QString& text) {
    if (text.contains(QLatin1String("://")))
        return text;
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1Char(':'));
    result.replace(QLatin1Char('/'), QLatin1Char(':'));
    return result;
}

// ---- Path texts to file references ----------------------------------------------

FolderItem GetFolderItem_FromAbsolutePath(const QString& text) {
    // The empty text gives the program folder rather than none.
    if (text.isEmpty())
        return FolderItem_App();
    if (IsNativeAbsolute(text))
        return GetFolderItem_FromAbsolutePath(FolderItem::RootVolumeName() + Path_ReplaceSeparators(text));
    const QString native = FolderItem::NativeFromAbsolutePath(text);
    return native.isEmpty() ? FolderItem() : FolderItem(native);
}

FolderItem FolderItem_From(const QString& text) { return GetFolderItem_FromAbsolutePath(text); }

FolderItem FolderItem_Path(const QString& text) {
    QString full = Path_Full(text);
    // The trailing ":" asks for the place as a folder. An empty text stays empty, which gives the
    // program folder.
    if (!full.isEmpty() && !full.endsWith(QLatin1Char(':')))
        full += QLatin1Char(':');

    FolderItem item = GetFolderItem_FromAbsolutePath(full);
    if (item) {
        // A reference is returned when it is already a folder, or when it exists after one attempt
        // to create the whole path at once.
        if (modExtends::IsFolderOrVolume(item))
            return item;
        if (!item.Exists())
            modFiles::CreateSharedFolder(item.NativePath());
        if (modExtends::IsFolderOrVolume(item) || item.Exists())
            return item;
    }

    // Walk the text element by element, creating every missing level.
    const QStringList elements = full.split(QLatin1Char(':'));
    if (elements.isEmpty() || full.isEmpty())
        return {};
    item = GetFolderItem_FromAbsolutePath(elements.first() + QLatin1Char(':'));
    if (!item)
        return {};
    for (qsizetype i = 1; i < elements.size(); ++i) {
        if (elements[i].isEmpty())
            continue;
        QString name = elements[i];
        // A "/" can remain only in texts holding "://", which Path_ReplaceSeparators leaves alone;
        // in a child name it is written as ":".
        name.replace(QLatin1Char('/'), QLatin1Char(':'));
        item = item.Child(name);
        if (!item)
            return {};
        if (!item.Exists() && !modExtends::IsFolderOrVolume(item))
            modFiles::CreateSharedFolder(item.NativePath());
    }
    return item;
}

FolderItem FolderItem_File(const QString& folderText, const QString& name) {
    const FolderItem folder = FolderItem_Path(folderText);
    return folder ? folder.Child(name) : FolderItem();
}

namespace Internal {

void SetKnownFolder(KnownFolder kind, std::optional<FolderItem> folder) {
    // Only pinning registers ResetAll with the test seams; unpinning does not. The registration
    // happens before the lock is taken.
    if (folder)
        TestSeams::Remember("modFiles.KnownFolders", [] { ResetAll(); });
    QMutexLocker lock(&gMutex);
    if (folder)
        gPinned[kind] = *folder;
    else
        gPinned.erase(kind);
}

void SetExecutablePath(const QString& nativePath) {
    if (!nativePath.isEmpty())
        TestSeams::Remember("modFiles.KnownFolders", [] { ResetAll(); });
    QMutexLocker lock(&gMutex);
    gExecutableOverride = nativePath;
    // The remembered start executable is dropped so the next FolderItem_StartExe searches from the
    // new path.
    gStartExe = FolderItem();
}

// Everything goes under one lock, so no reader sees a partly reset state.
void ResetAll() {
    QMutexLocker lock(&gMutex);
    gPinned.clear();
    gExecutableOverride.clear();
    gStartExe = FolderItem();
    gMain = FolderItem();
    gSchooldocuments = FolderItem();
    gTemplates = FolderItem();
}

}  // namespace Internal

}  // namespace modFiles
