/*
 * Tests DesktopServices through its static test seams: a script folder, a script runner, a URL
 * opener and a process runner stand in for the system, and a failure reporter collects the reports
 * meant for the user. Each fixture or test installs its seams first and clears them at the end
 * with an empty function or string, because the setters are static and a seam left set would reach
 * later tests. The OpenFailures tests leave the opener seam empty and instead put a shell script
 * named xdg-open alone on PATH. Its exit code decides which report, if any, is expected.
 */
#include "system/BundleScripts.h"
#include "system/desktop/DesktopServices.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <optional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoFolder.isValid());
        // Script writes name.scpt into this folder, and RunBundleScript is called with the bare
        // name.
        DesktopServices::SetScriptFolderForTests(eoFolder.path());
    }
    void TearDown() override { DesktopServices::SetScriptFolderForTests(QString()); }
    void Script(const QString& name, const QByteArray& body) {
        TestSupport::WriteFile(eoFolder.path() + "/" + name + ".scpt", body);
    }
    QTemporaryDir eoFolder;
};

TEST_F(Scripts, ArgumentsArriveUnchangedAndTheOutputIsTheAnswer) {
    // Each argument on a line of its own, in brackets: nothing is split or evaluated.
    Script(QStringLiteral("Echo"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    // Each value holds something a shell would split, expand or run: a blank, a command
    // substitution, an escaped blank, a semicolon and backticks. The qint64 4 must arrive as the
    // text 4.
    const VariantList arguments{Variant(QStringLiteral("/tmp/a b/$(touch x)")), Variant(qint64(4)),
                                Variant(QStringLiteral("Pedavo\\ Service")), Variant(QStringLiteral("ä;`x`"))};
    // The answer is the script's output without its final newline, so the four printed lines come
    // back joined by three newlines.
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Echo"), arguments),
              QStringLiteral("[/tmp/a b/$(touch x)]\n[4]\n[Pedavo\\ Service]\n[ä;`x`]"));
    // Had the argument been evaluated, touch would have made x in the working folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(Scripts, MissingOrBrokenScriptsAnswerNothing) {
    // A name with no script file and a script that kills its own shell both answer an empty
    // string, not an error.
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Fehlt"), {}), QString());
    Script(QStringLiteral("Abbruch"), "kill -9 $$\n");
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Abbruch"), {}), QString());
}

TEST_F(Scripts, TheTestSeamSeesNameAndArguments) {
    QString seenName;
    VariantList seen;
    // With a runner installed, RunBundleScript hands it the name and the arguments and answers its
    // result without running any file.
    DesktopServices::SetScriptRunnerForTests([&](const QString& name, const VariantList& arguments) {
        seenName = name;
        seen = arguments;
        return QStringLiteral("0");
    });
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("S"), {Variant(qint64(2))}), QStringLiteral("0"));
    // The seam is cleared before the checks, because a failing ASSERT_EQ returns early and would
    // otherwise leave the runner installed.
    DesktopServices::SetScriptRunnerForTests({});
    EXPECT_EQ(seenName, QStringLiteral("S"));
    ASSERT_EQ(seen.size(), 1);
    // The integer reaches the runner as a typed Variant, not as text.
    EXPECT_EQ(seen[0].Kind(), Variant::TypeInt64);
}

TEST(OpenUrl, OnlyWebAndMailAddressesAreHandedToTheSystem) {
    QStringList opened;
    DesktopServices::SetOpenerForTests([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    struct Case {
        const char* url;
        bool open;
    } cases[] = {{"http://a.de", true},   {"HTTPS://a.de/x", true},      {"mailto:info@a.de", true},
                 {"file:///etc", false},  {"javascript:alert(1)", false}, {"", false},
                 {"smb://server/x", false}};
    // Only http, https and mailto reach the opener, and the scheme is matched regardless of case.
    // file, javascript, smb and the empty URL answer false without calling the opener.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DesktopServices::OpenUrl(QUrl(QString::fromLatin1(c.url))), c.open);
    }
    // Three of the seven cases were handed on.
    EXPECT_EQ(opened.size(), 3);
    // An empty FolderItem answers false; an existing local path goes to the same opener as a file
    // URL.
    EXPECT_FALSE(DesktopServices::OpenLocalItem(FolderItem()));
    EXPECT_TRUE(DesktopServices::OpenLocalItem(FolderItem(QStringLiteral("/"))));
    EXPECT_EQ(opened.last(), QStringLiteral("file:///"));
    DesktopServices::SetOpenerForTests({});
}

TEST(RevealInFileManager, AsksTheFileBrowserElseOpensTheParentFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The comma, blank and quotes in the name test the escaping of the D-Bus argument.
    const QString folder = root.path() + "/a,b 'c'";
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList calls;
    int exitCode = 0;
    // The runner stands in for starting a program, and its answer is the exit code; 0 means the
    // file browser took the request.
    DesktopServices::SetProcessRunnerForTests([&](const QString& program, const QStringList& arguments) {
        calls << program + " " + arguments.join(" | ");
        return exitCode;
    });
    QStringList opened;
    DesktopServices::SetOpenerForTests([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    EXPECT_TRUE(DesktopServices::RevealInFileManager(FolderItem(folder)));
    ASSERT_EQ(calls.size(), 1);
    // The expected item is the encoded file URL with each comma written as %2C, because
    // dbus-send's array:string: argument separates items at commas.
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(folder).toEncoded()).replace(",", "%2C");
    EXPECT_TRUE(calls[0].startsWith("dbus-send "));
    EXPECT_TRUE(calls[0].contains(" | array:string:" + uri + " | string:")) << calls[0].toStdString();
    EXPECT_FALSE(uri.contains(QLatin1Char(',')));
    // A request the file browser took leaves the opener unused.
    EXPECT_TRUE(opened.isEmpty());

    exitCode = 1;  // no file browser answers
    EXPECT_TRUE(DesktopServices::RevealInFileManager(FolderItem(folder)));
    // After a failing exit code, the parent folder is opened instead, and the call still answers
    // true.
    EXPECT_EQ(opened, QStringList{root.path()});
    // A missing item answers false.
    EXPECT_FALSE(DesktopServices::RevealInFileManager(FolderItem(root.path() + "/fehlt")));
    DesktopServices::SetProcessRunnerForTests({});
    DesktopServices::SetOpenerForTests({});
}


// The reporter's calls, each "text / explanation".
class OpenFailures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoBin.isValid());
        // PATH is saved so that TearDown can restore it after FakeOpener has narrowed it to the
        // temporary folder.
        esPath = qEnvironmentVariable("PATH");
        DesktopServices::SetFailureReporter([this](const QString& text, const QString& explanation) {
            eaReports << text + " / " + explanation;
        });
    }
    void TearDown() override {
        qputenv("PATH", esPath.toLocal8Bit());
        DesktopServices::SetFailureReporter({});
        // Every seam is cleared, including those a test sets itself, so none of them outlives its
        // test.
        DesktopServices::SetOpenerForTests({});
        DesktopServices::SetProcessRunnerForTests({});
    }
    // Only a stand-in xdg-open (or none at all) can be found: it notes its
    // arguments and ends with the given code.
    void FakeOpener(std::optional<int> exitCode) {
        // Removing first means that a case without an exit code leaves no xdg-open at all.
        QFile::remove(eoBin.path() + "/xdg-open");
        if (exitCode)
            TestSupport::WriteFile(eoBin.path() + "/xdg-open",
                                   "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" + eoBin.path().toUtf8() +
                                       "/calls'\nexit " + QByteArray::number(*exitCode) + "\n");
        // The owner must be able to execute the script for it to be found on PATH; when no script
        // was written, there is no file to change.
        QFile::setPermissions(eoBin.path() + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH then holds only this folder, so no other xdg-open can be found.
        qputenv("PATH", eoBin.path().toLocal8Bit());
    }
    // Each run of the fake opener appends one line holding its argument count and first argument,
    // for example 1:<url>.
    QByteArray Calls() const { return TestSupport::ReadFile(eoBin.path() + "/calls"); }
    // Lets the opener end and its end be heard.
    static void Settle(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        // The opener's end arrives through the event loop, so events are processed until done()
        // holds, giving up after ten seconds.
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Ten more short rounds let a late second report arrive, so that a duplicate would fail
        // the count check.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir eoBin;
    QString esPath;
    QStringList eaReports;
};

TEST_F(OpenFailures, TheOpenersErrorCodeGivesOneReportSuccessNone) {
    QTemporaryDir root;
    const QString folder = root.path() + "/Protokolle";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The blank in the query must reach the opener encoded, inside one argument.
    const QString url = QStringLiteral("https://www.pedavo.de/a?b=c d");
    const struct {
        const char* name;
        std::optional<int> code;
        bool folder;
        QString report;  // "" for none
    } cases[] = {
        {"success", 0, false, ""},
        {"no program for it", 3, false,
         "Die Adresse konnte nicht geöffnet werden. / https://www.pedavo.de/a?b=c d\n"
         "Es ist kein Programm eingerichtet, das dies öffnen kann."},
        {"folder, action failed", 4, true,
         "Der Ordner konnte nicht geöffnet werden. / " + folder + "\nDas Programm zum Öffnen meldet einen Fehler."},
        {"other code", 9, false,
         "Die Adresse konnte nicht geöffnet werden. / https://www.pedavo.de/a?b=c d\n"
         "xdg-open endete mit dem Fehlercode 9."},
        {"no xdg-open at all", std::nullopt, false,
         "Die Adresse konnte nicht geöffnet werden. / https://www.pedavo.de/a?b=c d\n"
         "Es ist kein Programm eingerichtet, das dies öffnen kann."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eaReports.clear();
        QFile::remove(eoBin.path() + "/calls");
        FakeOpener(c.code);
        // Every case answers true: a failing opener is only heard later, through the reporter.
        EXPECT_TRUE(c.folder ? DesktopServices::OpenLocalItem(FolderItem(folder))
                             : DesktopServices::OpenUrl(QUrl(url)));
        // The wait ends at the first report, or, for the success case, once the fake opener has
        // written its line, since success gives no report.
        Settle([&] { return !eaReports.isEmpty() || (c.code == 0 && !Calls().isEmpty()); });
        EXPECT_EQ(eaReports, c.report.isEmpty() ? QStringList() : QStringList{c.report});
        // Without an xdg-open there is no calls file to check.
        if (c.code) {
            // The address arrives as one argument, encoded.
            const QByteArray sent = c.folder ? QUrl::fromLocalFile(folder).toEncoded() : QUrl(url).toEncoded();
            EXPECT_EQ(Calls(), "1:" + sent + "\n");
        }
    }
}

TEST_F(OpenFailures, ARefusingSystemIsReportedOnceAlsoAfterTheFileBrowsersFallback) {
    QTemporaryDir root;
    const QString file = root.path() + "/a.txt";
    TestSupport::WriteFile(file, "x");
    // Here the opener refuses at once, so each call answers false and reports right away.
    DesktopServices::SetOpenerForTests([](const QUrl&) { return false; });
    DesktopServices::SetProcessRunnerForTests([](const QString&, const QStringList&) { return 1; });
    EXPECT_FALSE(DesktopServices::OpenLocalItem(FolderItem(file)));
    // After the runner's 1, the fallback opens the parent folder; that open is refused too, and
    // the report names the folder.
    EXPECT_FALSE(DesktopServices::RevealInFileManager(FolderItem(file)));
    EXPECT_FALSE(DesktopServices::OpenUrl(QUrl("mailto:info@pedavo.de")));
    EXPECT_EQ(eaReports, (QStringList{"Die Datei konnte nicht geöffnet werden. / " + file,
                                      "Der Ordner konnte nicht geöffnet werden. / " + root.path(),
                                      "Die Adresse konnte nicht geöffnet werden. / mailto:info@pedavo.de"}));
    // Refused addresses and missing items are no failure of the system.
    eaReports.clear();
    // A scheme the opener never receives and an item that does not exist answer false with no
    // report.
    EXPECT_FALSE(DesktopServices::OpenUrl(QUrl("file:///etc")));
    EXPECT_FALSE(DesktopServices::OpenLocalItem(FolderItem(root.path() + "/fehlt")));
    EXPECT_TRUE(eaReports.isEmpty());
}

}  // namespace
