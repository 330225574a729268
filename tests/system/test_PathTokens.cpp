/*
 * Checks how modFiles turns path texts into places and back. Tokens such as %main% or %temp%
 * expand whatever their letter case. Backslashes and slashes become ':' separators. Path_Short
 * puts a known folder's token back in front. The FolderItem helpers give folder items and create
 * missing folders where the tests expect it. Most tests run on KnownFoldersFixture, whose Native,
 * Text and Make helpers name places below its root esRoot. Head strips a folder text's trailing
 * colon, so expected values can be built by appending ':' or '\\' text, as a token's folder is
 * inserted.
 */
#include "KnownFoldersFixture.h"

#include "app/interfaces/AppObjectBase.h"
#include "system/modSystem.h"

#include <QFileInfo>

namespace {

using modFiles::Internal::KnownFolder;

// Adds nothing to the fixture; it only groups the token tests under one name.
class PathTokens : public KnownFoldersFixture {};

// Without a trailing ":" (how a token's folder is inserted).
QString Head(const QString& native) {
    // Data_AbsolutePath gives the folder as colon-separated path text ending in ':', as the tests
    // on Path_Short show with their "Text(...) + name" values.
    QString text = modExtends::Data_AbsolutePath(FolderItem(native));
    // Only one trailing colon goes; a text without one is returned as it is.
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

TEST_F(PathTokens, TokensExpandWhateverTheirLetterCase) {
    // Setting the main folder makes %main% name a known place, so both spellings below must give
    // one and the same text.
    modFiles::SetFolderItem_Main(FolderItem(Make("main")));
    const QString expected = Head(Native("main")) + QStringLiteral("\\Protokolle");
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%main%\\Protokolle")), expected);
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%MAIN%\\Protokolle")), expected);
    // Path_Variable only expands the token and keeps the backslash as typed, while Path_Full also
    // turns that backslash into ':'.
    EXPECT_EQ(modFiles::Path_Full(QStringLiteral("%MAIN%\\Protokolle")), Head(Native("main")) + ":Protokolle");
}

TEST_F(PathTokens, EveryOccurrenceIsReplacedOnePerPass) {
    const QString temp = Head(Native("tmp"));
    // %temp% and %TEMP% are two occurrences of one token; both are replaced and the '|' between
    // them stays.
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%temp%|%TEMP%")), temp + "|" + temp);
    // A value holding a token is expanded in a later pass.
    modFiles::SetFolderItem_Main(FolderItem(Make("m%desktop%x")));
    // Trace: the first pass turns %main% into Head(esRoot) + ":m%desktop%x", and the %desktop% it
    // brought in is expanded in the next pass into the desktop folder's text.
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%main%")),
              Head(esRoot) + ":m" + Head(Native("home/anna/Schreibtisch")) + "x");
}

TEST_F(PathTokens, UnknownTokensAndLonePercentSignsStay) {
    // Neither names that are no known token nor a single '%' without a closing one are touched.
    for (const QString& text : {QStringLiteral("%caption%\\Daten"), QStringLiteral("100 % sicher"),
                               QStringLiteral("%schuldokumente%:a"), QStringLiteral("%vorlagen%:b")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(modFiles::Path_Variable(text), text);
    }
}

TEST_F(PathTokens, TextTokensAndTheirStandIns) {
    // With all four variables empty, the user and computer tokens must fall back to the words
    // "Benutzer" and "Computer".
    qputenv("USERNAME", "");
    qputenv("USER", "");
    qputenv("COMPUTERNAME", "");
    qputenv("HOSTNAME", "");
    // The runner reports success with empty output, so no command supplies a name either and the
    // fallback words are used.
    modSystem::Internal::SetCommandRunner([](const QString&, const QStringList&) {
        return modSystem::Internal::CommandResult{true, 0, QString()};
    });
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%user%/%username%@%computername%")),
              QStringLiteral("Benutzer/Benutzer@Computer"));
    // USER now gives the user name although USERNAME is still empty, COMPUTERNAME the computer
    // name, and %apptitle% the program title.
    qputenv("USER", "anna");
    qputenv("COMPUTERNAME", "PC7");
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%USER%@%ComputerName% %apptitle%")),
              QStringLiteral("anna@PC7 Pedavo Service"));
    // Resets the command runner and unsets two of the variables set above.
    modSystem::Internal::SetCommandRunner({});
    qunsetenv("COMPUTERNAME");
    qunsetenv("USERNAME");
}

TEST_F(PathTokens, FolderTokens) {
    struct Case {
        const char* token;
        QString native;
    } cases[] = {
        {"%eigene dateien%", Native("home/anna/Dokumente")}, {"%dokumente%", Native("home/anna/Dokumente")},
        {"%personal%", Native("home/anna/Dokumente")},      {"%desktop%", Native("home/anna/Schreibtisch")},
        {"%res%", esBundle + "/Contents/SharedSupport"},    {"%program%", esProgram},
        {"%programm%", esProgram},                          {"%anwendung%", esProgram},
        {"%exe%", esProgram},                               {"%ini%", esProgram},
        {"%anwendungsdaten%", Native("shared")},            {"%appdata%", Native("home/anna/.local/share")},
        {"%bilder%", Native("home/anna/Bilder")},           {"%userhome%", esHome},
        {"%temp%", Native("tmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // Each token plus ":x" must become its folder's text without the trailing colon, then
        // ":x". Several spellings share one folder, e.g. %programm%, %anwendung%, %exe% and %ini%
        // all give the program folder.
        EXPECT_EQ(modFiles::Path_Variable(QLatin1String(c.token) + ":x"), Head(c.native) + ":x");
    }
}

TEST_F(PathTokens, TokenOfAMissingFolderStays) {
    // PinNone is used for the desktop, after which %desktop% names no folder and the text is
    // expected back unexpanded.
    PinNone(KnownFolder::Desktop);
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%desktop%:a")), QStringLiteral("%desktop%:a"));
}

TEST_F(PathTokens, MainDefaultsToTheDocumentsTitleFolderUntilSet) {
    // Before any setting the main item is empty, yet %main% falls back to "Pedavo Service" in the
    // documents folder, and FolderItem_Main then returns that same folder.
    EXPECT_FALSE(modFiles::FolderItem_Main());
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%main%")), Head(Native("home/anna/Dokumente/Pedavo Service")));
    EXPECT_EQ(modFiles::FolderItem_Main().NativePath(), Native("home/anna/Dokumente/Pedavo Service"));
    // An explicit main folder replaces that default.
    modFiles::SetFolderItem_Main(FolderItem(Make("eigener")));
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%main%")), Head(Native("eigener")));
}

TEST_F(PathTokens, DefaultPathsOfTheSettings) {
    // "path=main=%Anwendungsdaten%\Pedavo_Service" resolves into the shared folder.
    const QString full = modFiles::Path_Full(QStringLiteral("%Anwendungsdaten%\\Pedavo_Service"));
    // "%Anwendungsdaten%" with a capital A still matches and gives the shared folder;
    // FolderItem_Path then yields it as an existing folder.
    EXPECT_EQ(full, Head(Native("shared")) + ":Pedavo_Service");
    const FolderItem folder = modFiles::FolderItem_Path(QStringLiteral("%Anwendungsdaten%\\Pedavo_Service"));
    EXPECT_EQ(folder.NativePath(), Native("shared/Pedavo_Service"));
    EXPECT_TRUE(folder.IsFolder());
}

// Path_Trim drops one trailing ':', '\\' or '/', but a drive root like "C:\\" and a text of three
// characters keep it. With normalise it also trims blanks and turns '\\' into ':'.
TEST(PathTrim, EdgeCases) {
    struct Case {
        QString text;
        bool normalise;
        QString expected;
    } cases[] = {
        {"", false, ""},
        {"   ", true, ""},
        {"C:\\", false, "C:\\"},          // a drive root keeps its separator
        {"a:b:", false, "a:b"},
        {"Root:home:", false, "Root:home"},
        {"a:b::", false, "a:b:"},         // only one separator goes
        {"a\\b\\", true, "a:b"},
        {"a/b/", false, "a/b"},
        {" a:b: ", false, " a:b: "},      // blanks stay; the text does not end in ":"
        {"ab:", false, "ab:"},            // three characters keep their last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(modFiles::Path_Trim(c.text, c.normalise), c.expected);
    }
}

TEST(PathReplaceSeparators, UrlsStayAndEverySeparatorBecomesAColon) {
    EXPECT_EQ(modFiles::Path_ReplaceSeparators(QStringLiteral("https://a/b\\c")), QStringLiteral("https://a/b\\c"));
    EXPECT_EQ(modFiles::Path_ReplaceSeparators(QStringLiteral("a\\b/c:d")), QStringLiteral("a:b:c:d"));
    // Path_Full also drops the trailing separator after replacing: "Root/home\\anna/" gives
    // "Root:home:anna".
    EXPECT_EQ(modFiles::Path_Full(QStringLiteral("Root/home\\anna/")), QStringLiteral("Root:home:anna"));
}

TEST_F(PathTokens, ShortPrefersTheDesktopOverTheHomeFolder) {
    const QString desktop = Text(Native("home/anna/Schreibtisch"));
    // The desktop and documents folders lie below the home folder. The expected texts use their
    // own tokens (%Desktop%, %Dokumente%) rather than %userhome%.
    EXPECT_EQ(modFiles::Path_Short(desktop + "Export:Listen"), QStringLiteral("%Desktop%:Export:Listen"));
    EXPECT_EQ(modFiles::Path_Short(Text(Native("home/anna/Dokumente")) + "Export"),
              QStringLiteral("%Dokumente%:Export"));
    EXPECT_EQ(modFiles::Path_Short(Text(esHome) + "Musik"), QStringLiteral("%userhome%:Musik"));
}

TEST_F(PathTokens, ShortOfTheFolderItselfGivesTheBareToken) {
    const QString documents = Text(Native("home/anna/Dokumente"));  // ends in ":"
    // A folder text ends in ':'; whether that colon is kept carries over to the bare token.
    EXPECT_EQ(modFiles::Path_Short(documents), QStringLiteral("%Dokumente%:"));
    EXPECT_EQ(modFiles::Path_Short(documents.chopped(1)), QStringLiteral("%Dokumente%"));
}

TEST_F(PathTokens, ShortLeavesOtherTextsAlone) {
    // A text under no known folder, one already holding a token, and an empty text all come back
    // unchanged.
    const QStringList texts{QStringLiteral("Anderes:Ordner:"), QStringLiteral("%main%:Protokolle"), QString()};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(modFiles::Path_Short(text), text);
    }
}

TEST_F(PathTokens, ShortMatchesWholeFolderNamesOnly) {
    // "Dokumente2" is no sub-folder of "Dokumente"; it lies in the home folder.
    EXPECT_EQ(modFiles::Path_Short(Text(Native("home/anna/Dokumente2")) + "x"), QStringLiteral("%userhome%:Dokumente2x"));
}

TEST_F(PathTokens, ShortAndVariableRoundTrip) {
    const QString text = Text(Native("home/anna/Schreibtisch")) + "Export";
    // Path_Full expands the token Path_Short put in, giving back the original text.
    EXPECT_EQ(modFiles::Path_Full(modFiles::Path_Short(text)), text);
}

TEST_F(PathTokens, FolderItemPathCreatesEveryMissingLevel) {
    const QString text = Text(esRoot) + "neu:a:b:c";
    // None of neu, a, b or c exists before this call; all four levels must exist afterwards.
    const FolderItem folder = modFiles::FolderItem_Path(text);
    EXPECT_EQ(folder.NativePath(), Native("neu/a/b/c"));
    EXPECT_TRUE(QFileInfo(Native("neu/a/b/c")).isDir());
    // Stored with backslashes and a token, as the settings hold it.
    const FolderItem logs = modFiles::FolderItem_Path(QStringLiteral("%temp%\\Protokolle\\2024"));
    EXPECT_TRUE(logs.IsFolder());
    EXPECT_EQ(logs.NativePath(), Native("tmp/Protokolle/2024"));
}

TEST_F(PathTokens, ATextStartingWithASlashIsANativePathFromTheRoot) {
    const struct {
        QString typed;
        QString native;
    } cases[] = {
        {esRoot + "/x/Export", Native("x/Export")},
        {esRoot + "/x/Export/", Native("x/Export")},
        {esRoot + "//y\\z", Native("y/z")},  // stored separators still read alike
    };
    // A leading '/' marks a native path: a trailing slash, a doubled slash and a backslash read
    // alike. FolderItem_From, FolderItem_Path and Path_Native must all name the same folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(modFiles::FolderItem_From(modFiles::Path_Full(c.typed)).NativePath(), c.native);
        EXPECT_EQ(modFiles::FolderItem_From(c.typed).NativePath(), c.native);
        const FolderItem created = modFiles::FolderItem_Path(c.typed);
        EXPECT_EQ(created.NativePath(), c.native);
        EXPECT_TRUE(QFileInfo(c.native).isDir());
        EXPECT_EQ(modFiles::Path_Native(c.typed), c.native);
    }
    EXPECT_EQ(modFiles::Path_Full(esRoot + "/x/"), FolderItem::AbsolutePathFromNative(esRoot + "/x"));
    EXPECT_FALSE(modFiles::FolderItem_From(esRoot + "/x/../y"));  // no climbing, as in every path text
    // The file system root becomes the text "Root:", and FolderItem_Path("/") is "/" itself.
    EXPECT_EQ(modFiles::Path_Full("/"), "Root:");
    EXPECT_EQ(modFiles::FolderItem_Path("/").NativePath(), "/");
    // A URL passes through Path_Full unchanged.
    EXPECT_EQ(modFiles::Path_Full("http://a.de/x"), "http://a.de/x");
}

TEST_F(PathTokens, NativeShowsThePlaceAsTheSystemWritesIt) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"%temp%\\Protokolle", Native("tmp/Protokolle")},
        {Text(Native("home/anna")) + "a:b", Native("home/anna/a/b")},
        {Native("tmp") + "/c", Native("tmp/c")},
        {"", ""},
        {"   ", "   "},
        {"%unbekannt%\\x", "%unbekannt%\\x"},  // names no place: as it is
        {"Anderes:Ordner", "Anderes:Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Path_Native expands tokens and turns colon text into a native path. Texts that name no
        // place, including empty and blank ones, come back as they are.
        EXPECT_EQ(modFiles::Path_Native(c.text), c.shown);
    }
    EXPECT_FALSE(QFileInfo::exists(Native("tmp/Protokolle")));  // showing creates nothing
}

TEST_F(PathTokens, FolderItemPathOfAnEmptyTextIsTheProgramFolder) {
    // An empty text means the program folder for both functions, while a colon text under no known
    // root gives an empty item.
    EXPECT_EQ(modFiles::FolderItem_Path(QString()).NativePath(), esProgram);
    EXPECT_EQ(modFiles::GetFolderItem_FromAbsolutePath(QString()).NativePath(), esProgram);
    EXPECT_FALSE(modFiles::GetFolderItem_FromAbsolutePath(QStringLiteral("Anderes:Ordner:")));
    EXPECT_FALSE(modFiles::FolderItem_Path(QStringLiteral("Anderes:Ordner")));
}

TEST_F(PathTokens, FolderItemFileNamesAChildOfTheCreatedFolder) {
    // FolderItem_File creates the folder %temp%\\Mail but only names m.txt inside it, so the file
    // itself does not exist.
    const FolderItem file = modFiles::FolderItem_File(QStringLiteral("%temp%\\Mail"), QStringLiteral("m.txt"));
    EXPECT_EQ(file.NativePath(), Native("tmp/Mail/m.txt"));
    EXPECT_TRUE(QFileInfo(Native("tmp/Mail")).isDir());
    EXPECT_FALSE(file.Exists());
}

TEST_F(PathTokens, BundleFolders) {
    // In this fixture the Exe and StartExe items are the bundle itself, while the App item is the
    // program folder.
    EXPECT_EQ(modFiles::FolderItem_Exe().NativePath(), esBundle);
    EXPECT_EQ(modFiles::FolderItem_StartExe().NativePath(), esBundle);
    EXPECT_EQ(modFiles::FolderItem_App().NativePath(), esProgram);
    EXPECT_EQ(modFiles::FolderItem_Res().NativePath(), esBundle + "/Contents/SharedSupport");
    EXPECT_EQ(modFiles::FolderItem_BundleResources().NativePath(), esBundle + "/Contents/Resources");
    EXPECT_EQ(modFiles::Path_Full(QStringLiteral("%res%:ServiceConsoleApp")),
              Head(esBundle + "/Contents/SharedSupport") + ":ServiceConsoleApp");
    // Once SharedSupport is removed FolderItem_Res is empty. An executable path that does not
    // exist empties both the Exe and the App item.
    QDir(esBundle + "/Contents/SharedSupport").removeRecursively();
    EXPECT_FALSE(modFiles::FolderItem_Res());
    modFiles::Internal::SetExecutablePath(Native("nirgends/x.app/Contents/MacOS/x"));
    EXPECT_FALSE(modFiles::FolderItem_Exe());
    EXPECT_FALSE(modFiles::FolderItem_App());
}

// An application object whose program settings file lies in a folder.
class AppWithSettings final : public AppObjectBase {
public:
    QString Settings_AppFolder() override { return esFolder; }
    QString esFolder;
};

TEST_F(PathTokens, Certificates) {
    AppWithSettings app;
    // Registers app with AppAccess while registered lives, so modFiles can reach its settings
    // folder.
    AppAccess::ScopedApp registered(&app);
    app.esFolder = Make("conf");

    // An empty name gives no certificate.
    EXPECT_FALSE(modFiles::FolderItem_Zertifikat(QString()));
    // The customer certificate is "<name>_Kunde.crt" in the settings folder, named even though the
    // file does not exist yet.
    EXPECT_EQ(modFiles::FolderItem_Zertifikat_Kunde(QStringLiteral("Pedavo")).NativePath(),
              Native("conf/Pedavo_Kunde.crt"));
    // No customer certificate: the one of the resources folder, existing or not.
    EXPECT_EQ(modFiles::FolderItem_Zertifikat(QStringLiteral("Pedavo")).NativePath(),
              esBundle + "/Contents/SharedSupport/Pedavo.crt");
    TestSupport::WriteFile(Native("conf/Pedavo_Kunde.crt"), "x");
    TestSupport::WriteFile(esBundle + "/Contents/SharedSupport/Pedavo.crt", "y");
    // With both files present, the customer certificate wins over the one in the resources folder.
    EXPECT_EQ(modFiles::FolderItem_Zertifikat(QStringLiteral("Pedavo")).NativePath(),
              Native("conf/Pedavo_Kunde.crt"));
}

TEST_F(PathTokens, NoCertificateWithoutAnIniStore) {
    // No application object is registered here, so there is no customer certificate. Once
    // SharedSupport is removed, the fallback from the resources folder is empty too.
    EXPECT_FALSE(modFiles::FolderItem_Zertifikat_Kunde(QStringLiteral("Pedavo")));
    QDir(esBundle + "/Contents/SharedSupport").removeRecursively();
    EXPECT_FALSE(modFiles::FolderItem_Zertifikat(QStringLiteral("Pedavo")));
}

}  // namespace
