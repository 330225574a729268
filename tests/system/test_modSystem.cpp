/*
 * Tests modSystem's application texts, text helpers, machine queries and desktop actions, with
 * every outside source replaced. An application object registered through AppAccess::ScopedApp
 * supplies version, stage, edition, build date and a log. The fixture base supplies the bundle
 * folder and can move the program. Commands, the operating system version and the URL opener are
 * process-wide hooks. Each scoped helper installs one and resets it with an empty function when it
 * ends, and ScopedEnv sets or unsets environment variables and restores them. The hooks are
 * shared, so only one override of each may be live at a time.
 */
#include "KnownFoldersFixture.h"

#include "core/values/Exceptions.h"
#include "system/desktop/DesktopServices.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"

#include "core/text/modExtends.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMutex>
#include <stdexcept>

namespace {

// An application object with chosen version data, edition and a log that
// remembers its lines.
class TestApp final : public AppObjectBase {
public:
    // Without arguments the object carries this build's version data and build date; passing
    // nullptr as the build date gives an object without one.
    explicit TestApp(VersionData version = VersionData::ThisBuild(), DateRef build = BuildDate())
        : AppObjectBase(std::move(version)), eoBuild(std::move(build)) {}
    QString Edition() override { return esEdition; }
    // Appends under eoMutex so lines logged from concurrent calls are each kept; eaLines can then
    // be compared in order.
    void Log(const QString& text, bool) override {
        QMutexLocker lock(&eoMutex);
        eaLines << text;
    }
    // Answers nullptr when no build date was given, which drops the date from the stage captions.
    DateRef AppBuildDate() const override { return eoBuild ? Date::Copy(*eoBuild) : nullptr; }

    QString esEdition;
    QStringList eaLines;
    DateRef eoBuild;
    QMutex eoMutex;
};

// This build's version data with only StageCode replaced, so the stage captions are tested one
// code at a time.
VersionData WithStage(qint64 stage) {
    VersionData version = VersionData::ThisBuild();
    version.StageCode = stage;
    return version;
}

// Commands answer from a table instead of the machine.
class ScopedCommands {
public:
    // Every command answers with the same result, whatever was asked. Each call is recorded as
    // "program arguments" trimmed, so a call without arguments leaves no trailing space.
    ScopedCommands(QString output, int exitCode = 0, bool started = true) {
        modSystem::Internal::SetCommandRunner([=](const QString& program, const QStringList& arguments) {
            eaCalls << QString(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).trimmed();
            return modSystem::Internal::CommandResult{started, exitCode, output};
        });
    }
    // Resets the runner with an empty function when the scope ends.
    ~ScopedCommands() { modSystem::Internal::SetCommandRunner({}); }
    // One list shared by all instances and never cleared by the constructor, so a test that counts
    // calls clears it itself.
    static inline QStringList eaCalls;
};

class ScopedEnv {
public:
    // A null value unsets the variable and an empty one sets it to empty; the earlier state, unset
    // or its value, comes back on destruction.
    ScopedEnv(const char* name, const char* value) : esName(name), ebHad(qEnvironmentVariableIsSet(name)) {
        esOld = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (ebHad)
            qputenv(esName, esOld);
        else
            qunsetenv(esName);
    }

private:
    // Not owned: the name must outlive the object, as the string literals passed here do.
    const char* esName;
    bool ebHad;
    QByteArray esOld;
};

class ModSystem : public KnownFoldersFixture {};

TEST_F(ModSystem, TextsOfThisBuild) {
    TestApp app;
    AppAccess::ScopedApp registered(&app);
    // true gives three version parts, false two, and (false, true) four with the trailing 0.
    EXPECT_EQ(modSystem::App_Version(true), QStringLiteral("2024.1.1"));
    EXPECT_EQ(modSystem::App_Version(false), QStringLiteral("2024.1"));
    EXPECT_EQ(modSystem::App_Version(false, true), QStringLiteral("2024.1.1.0"));
    EXPECT_EQ(modSystem::App_Title(false), QStringLiteral("Pedavo Service"));
    EXPECT_EQ(modSystem::App_Title(true), QStringLiteral("Pedavo Service"));
    EXPECT_EQ(modSystem::App_TitleAndVersion(), QStringLiteral("Pedavo Service 2024.1.1"));
    EXPECT_EQ(modSystem::App_VLMTitle(false), QStringLiteral("VLM Pedavo Service"));
    EXPECT_EQ(modSystem::App_VLMTitle(true), QStringLiteral("VLM Pedavo Service"));
    EXPECT_EQ(modSystem::App_StageCode(false, false), QStringLiteral("Final"));
    EXPECT_EQ(modSystem::App_BranchCode(), QString());
    EXPECT_EQ(modSystem::Update_App_StageCode(), QStringLiteral("final"));
    EXPECT_EQ(modSystem::Update_Product_Name(), QStringLiteral("Service"));
    EXPECT_EQ(modSystem::App_Target(), QStringLiteral("OS X"));
}

TEST_F(ModSystem, EditionJoinsTheTitle) {
    TestApp app;
    AppAccess::ScopedApp registered(&app);
    // The edition carries a trailing space on purpose. The title adds it trimmed after one space,
    // App_TitleAdditional returns it untrimmed, and App_TitleAndVersion puts it in place of the
    // title before " " and the version, so two spaces appear.
    app.esEdition = QStringLiteral("Schule ");
    EXPECT_EQ(modSystem::App_Title(true), QStringLiteral("Pedavo Service Schule"));
    EXPECT_EQ(modSystem::App_TitleAdditional(), QStringLiteral("Schule "));
    EXPECT_EQ(modSystem::App_TitleAndVersion(), QStringLiteral("Schule  2024.1.1"));
}

// With no application object, the titles fall back to the bundle name with its ".app", and the
// version still comes from the build.
TEST_F(ModSystem, WithoutApplicationObjectTheBundleNamesTheProgram) {
    AppAccess::ScopedApp none(nullptr);
    EXPECT_EQ(modSystem::App_Title(true), QStringLiteral("Pedavo Service.app"));
    EXPECT_EQ(modSystem::App_VLMTitle(false), QStringLiteral("Pedavo Service.app"));
    EXPECT_EQ(modSystem::App_TitleAdditional(), QString());
    EXPECT_EQ(modSystem::App_Version(true), QStringLiteral("2024.1.1"));
}

// Stage codes 0 to 3 have captions, and any other code, 7 here, gives empty captions and the
// update code "undefined". Only development and alpha builds have a branch code.
TEST_F(ModSystem, StageCaptions) {
    struct Case {
        qint64 stage;
        const char* longForm;
        const char* shortForm;
        const char* update;
        const char* branch;
    } cases[] = {
        {0, "Development", "Dev", "dev", "dev"}, {1, "Alpha", "Alpha", "alpha", "alpha"},
        {2, "Beta", "Beta", "beta", ""},         {3, "Final", "Final", "final", ""},
        {7, "", "", "undefined", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        TestApp app(WithStage(c.stage), nullptr);
        AppAccess::ScopedApp registered(&app);
        EXPECT_EQ(modSystem::App_StageCode(false, false), QLatin1String(c.longForm));
        // The object has no build date, so the short caption is the stage alone.
        EXPECT_EQ(modSystem::App_StageCode(true, true), QLatin1String(c.shortForm));  // no build date
        EXPECT_EQ(modSystem::Update_App_StageCode(), QLatin1String(c.update));
        EXPECT_EQ(modSystem::App_BranchCode(), QLatin1String(c.branch));
    }
}

// The branch file in the bundle's Resources folder refines the beta caption. Surrounding
// whitespace is trimmed, and "beta_N" becomes "Beta N", so "  beta_2 \n" gives "Beta 2". A bare
// "beta_" gives "Beta", other text stays as written, and once the file is gone the caption is
// plain "Beta".
TEST_F(ModSystem, BetaCaptionFollowsTheBranchFile) {
    TestApp app(WithStage(2));
    AppAccess::ScopedApp registered(&app);
    const QString file = esBundle + "/Contents/Resources/BranchCode.txt";
    struct Case {
        QByteArray content;
        const char* caption;
    } cases[] = {{"beta_3", "Beta 3"}, {"rc", "rc"}, {"  beta_2 \n", "Beta 2"}, {"beta_", "Beta"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        TestSupport::WriteFile(file, c.content);
        EXPECT_EQ(modSystem::App_StageCode(false, false), QLatin1String(c.caption));
    }
    QFile::remove(file);
    EXPECT_EQ(modSystem::App_StageCode(false, false), QStringLiteral("Beta"));
}

// Zone, locale and the current time are fixed so that the relative wording is certain. A build on
// the same day reads "Heute" plus its short time, and on the day before "Gestern". Later builds
// show the date in the short form, the date and time after "vom" in the long form, and only the
// stage when the first flag is false.
TEST_F(ModSystem, StageCaptionsWithTheBuildDate) {
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    TestSupport::ScopedLocale locale(QStringLiteral("de_DE"));
    const DateRef build = Date::Create(2024, 3, 5, 14, 19, 6);
    const QString time = modExtends::ShortTimeNB(build);
    {
        TestSupport::ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
        TestApp app(WithStage(3), build);
        AppAccess::ScopedApp registered(&app);
        EXPECT_EQ(modSystem::App_StageCode(true, true), QStringLiteral("Final, Heute ") + time);
    }
    {
        TestSupport::ScopedNow now(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
        TestApp app(WithStage(3), build);
        AppAccess::ScopedApp registered(&app);
        EXPECT_EQ(modSystem::App_StageCode(true, true), QStringLiteral("Final, Gestern ") + time);
    }
    {
        TestSupport::ScopedNow now(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
        TestApp app(WithStage(3), build);
        AppAccess::ScopedApp registered(&app);
        EXPECT_EQ(modSystem::App_StageCode(true, true), QStringLiteral("Final, 05.03.24"));
        EXPECT_EQ(modSystem::App_StageCode(true, false), QStringLiteral("Final vom 05.03.24 ") + time);
        EXPECT_EQ(modSystem::App_StageCode(false, true), QStringLiteral("Final"));
    }
}

// The first part counts whole, the second in thousandths and the third in millionths only when
// withBug is set. So "2024.1.1" is 2024.001, or 2024.001001 with it, and "1.1000" is 1 + 1000/1000
// = 2.0. Parts that are not numbers count 0, as "x.5" → 0.005 and "2024.a1.3" → 2024.000003 show;
// surrounding spaces are ignored.
TEST(ModSystemText, VersionStringToFloat) {
    struct Case {
        const char* text;
        bool withBug;
        double expected;
    } cases[] = {
        {"2024.1.1", false, 2024.001},  {"2024.1.1", true, 2024.001 + 0.000001}, {" 10.15 ", false, 10.015},
        {"7", false, 7},                {"", true, 0},                            {"1.1000", false, 2.0},
        {"2024.a1.3", true, 2024.000003}, {"x.5", false, 0.005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(modSystem::Version_StringToFloat(QString::fromLatin1(c.text), c.withBug), c.expected);
    }
}

// The text before the first '|' is returned, and a text without '|' is returned whole.
TEST(ModSystemText, SystemTextTakesTheFirstWording) {
    EXPECT_EQ(modSystem::System_Text(QStringLiteral("E&insetzen|E&infügen")), QStringLiteral("E&insetzen"));
    EXPECT_EQ(modSystem::System_Text(QStringLiteral("a|b|c")), QStringLiteral("a"));
    EXPECT_EQ(modSystem::System_Text(QStringLiteral("nur eins")), QStringLiteral("nur eins"));
}

// Known exception types give their message and type name in parentheses, and another
// std::exception gives only its type name. A null pointer or empty exception_ptr gives an empty
// text. A thrown value that is no exception at all is named as an unknown RuntimeException.
TEST(ModSystemText, ErrorNames) {
    const NilObjectException nil;
    const IOException io;
    const std::out_of_range other("x");
    EXPECT_EQ(modSystem::Error_Name(&nil), QStringLiteral("Objekt nicht vorhanden. (NilObjectException)"));
    EXPECT_EQ(modSystem::Error_Name(&io), QStringLiteral("Lese/Schreibfehler (IOException)"));
    EXPECT_EQ(modSystem::Error_Name(&other), QStringLiteral("(std::out_of_range)"));
    EXPECT_EQ(modSystem::Error_Name(static_cast<const std::exception*>(nullptr)), QString());
    EXPECT_EQ(modSystem::Error_Name(std::exception_ptr()), QString());
    EXPECT_EQ(modSystem::Error_Name(std::make_exception_ptr(TypeMismatchException())),
              QStringLiteral("Datentypen stimmen nicht überein. (TypeMismatchException)"));
    EXPECT_EQ(modSystem::Error_Name(std::make_exception_ptr(42)), QStringLiteral("Unbekannter Fehler (RuntimeException)"));
}

// The name comes first from COMPUTERNAME, trimmed, then from HOSTNAME cut at the first dot, then
// from a command's output cut the same way. The error text and a command that did not start both
// give an empty name.
TEST(ModSystemMachine, ComputerName) {
    {
        ScopedEnv computer("COMPUTERNAME", "  PC-12  ");
        EXPECT_EQ(modSystem::System_Computername(), QStringLiteral("PC-12"));
    }
    // Kept unset for the rest of the test so the later cases reach HOSTNAME and the command.
    ScopedEnv computer("COMPUTERNAME", nullptr);
    {
        ScopedEnv host("HOSTNAME", "server.schule.example");
        EXPECT_EQ(modSystem::System_Computername(), QStringLiteral("server"));
    }
    ScopedEnv host("HOSTNAME", nullptr);
    {
        ScopedCommands commands(QStringLiteral("rechner7.lan\n"));
        EXPECT_EQ(modSystem::System_Computername(), QStringLiteral("rechner7"));
    }
    {
        ScopedCommands commands(QStringLiteral("shell error: no hostname"));
        EXPECT_EQ(modSystem::System_Computername(), QString());
    }
    {
        ScopedCommands commands(QStringLiteral("x"), -1, false);
        EXPECT_EQ(modSystem::System_Computername(), QString());
    }
}

TEST(ModSystemMachine, UserNameAndDomain) {
    {
        ScopedEnv user("USERNAME", "Anna");
        EXPECT_EQ(modSystem::User_Name(), QStringLiteral("Anna"));
    }
    {
        // An empty USERNAME counts as missing, so USER is used.
        ScopedEnv user("USERNAME", "");
        ScopedEnv other("USER", "bert");
        EXPECT_EQ(modSystem::User_Name(), QStringLiteral("bert"));
    }
    // The domain is taken from the host name the command prints, in lower case. With two labels it
    // is the first, with three the middle one, and with one or four labels it is empty.
    struct Case {
        const char* host;
        const char* domain;
    } cases[] = {{"pc.SCHULE", "pc"}, {"pc.Schule.de", "schule"}, {"pc", ""}, {"a.b.c.d", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ScopedCommands commands(QString::fromLatin1(c.host) + "\n");
        EXPECT_EQ(modSystem::User_Domain(), QLatin1String(c.domain));
    }
    ScopedCommands failing(QString(), -1, false);
    EXPECT_EQ(modSystem::User_Domain(), QString());
}

// The machine type from uname -m maps to a width and family, and unknown types or a nonzero exit
// give "undefined". Each query must make exactly one call, which is why eaCalls is cleared after
// the runner is installed.
TEST(ModSystemMachine, ProcessorClass) {
    struct Case {
        const char* output;
        int exitCode;
        const char* expected;
    } cases[] = {
        {"x86_64\n", 0, "64BitX86"}, {"i686", 0, "32BitX86"},  {"arm64", 0, "64BitARM"},
        {"armv7l", 0, "32BitARM"},   {"aarch64", 0, "64BitARM"}, {"sparc64", 0, "undefined"},
        {"x86_64", 1, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ScopedCommands commands(QString::fromLatin1(c.output), c.exitCode);
        ScopedCommands::eaCalls.clear();
        EXPECT_EQ(modSystem::Update_OS_Platform(), QLatin1String(c.expected));
        EXPECT_EQ(ScopedCommands::eaCalls, QStringList{QStringLiteral("uname -m")});
    }
}

TEST(ModSystemMachine, OperatingSystemVersion) {
    // Update_OS_Version joins the three parts with '§', and System_Version gives two or three
    // parts joined with dots.
    modSystem::Internal::SetOSVersion([] { return modSystem::MacOSVersionInfo{13, 6, 1}; });
    EXPECT_EQ(modSystem::Update_OS_Version(), QStringLiteral("13§6§1"));
    EXPECT_EQ(modSystem::System_Version(false), QStringLiteral("13.6"));
    EXPECT_EQ(modSystem::System_Version(true), QStringLiteral("13.6.1"));
    // With the hook reset, the version comes from the running system, so only a positive major
    // number can be checked.
    modSystem::Internal::SetOSVersion({});
    EXPECT_GT(modSystem::System_Version_MacOS().Major, 0);  // the running kernel
}

class OpenedUrls {
public:
    OpenedUrls() {
        // Records each URL instead of opening it and reports success, so no browser starts.
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            eaUrls << url.toString();
            return true;
        });
    }
    ~OpenedUrls() { DesktopServices::SetOpenerForTests({}); }
    QStringList eaUrls;
};

TEST(ModSystemDesktop, HomepageAndWiki) {
    TestApp app;
    AppAccess::ScopedApp registered(&app);
    OpenedUrls opened;
    modSystem::Call_Homepage(QStringLiteral("WWW.pedavo.de"));
    modSystem::Call_Homepage(QStringLiteral("https://www.pedavo.de/a"));
    modSystem::Call_Wiki(QStringLiteral("pedavo:zusatzprogramme:service-schnittstelle:service-schnittstelle"));
    modSystem::Call_Wiki(QStringLiteral("andere:seite"));
    modSystem::Call_Homepage(QStringLiteral("file:///etc/passwd"));  // never handed to the system
    const QString wiki = modSystem::Wiki_StartAddress();
    EXPECT_TRUE(wiki.startsWith(QLatin1String("https://")) && wiki.endsWith(QLatin1String("/wiki/")));
    EXPECT_EQ(opened.eaUrls,
              (QStringList{QStringLiteral("http://www.pedavo.de"), QStringLiteral("https://www.pedavo.de/a"),
                           wiki + "doku.php?id=pedavo:zusatzprogramme:service-schnittstelle:service-schnittstelle",
                           wiki}));
    EXPECT_EQ(app.eaLines.first(), QStringLiteral("ShowURL: http://WWW.pedavo.de"));
    EXPECT_EQ(app.eaLines.size(), 5);
}

TEST(ModSystemDesktop, Clipboard) {
    modSystem::Clipboard_WriteText(QStringLiteral("Hallo Welt"));
    EXPECT_EQ(modSystem::Clipboard_ReadText(), QStringLiteral("Hallo Welt"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
    // A clipboard holding only an image gives an empty text.
    EXPECT_EQ(modSystem::Clipboard_ReadText(), QString());
}

// Two starts and one stop leave no override cursor, so the stop clears every start at once rather
// than one level.
TEST(ModSystemDesktop, WaitCursorIsClearedByOneStop) {
    modSystem::WaitCursor_Start();
    modSystem::WaitCursor_Start();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    modSystem::WaitCursor_Stop();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ModSystem, StartedFromTheCacheFolder) {
    EXPECT_FALSE(modSystem::App_StartedFromCache());
    // The program counts as started from the cache once it lies in a folder of that name.
    MoveProgramTo(QStringLiteral("Pedavo Cache"));
    EXPECT_TRUE(modSystem::App_StartedFromCache());
}

}  // namespace
