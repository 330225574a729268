#include "system/BundleScripts.h"
#include "system/desktop/DesktopServices.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoFolder.isValid());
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
    const VariantList arguments{Variant(QStringLiteral("/tmp/a b/$(touch x)")), Variant(qint64(4)),
                                Variant(QStringLiteral("Pedavo\\ Service")), Variant(QStringLiteral("ä;`x`"))};
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Echo"), arguments),
              QStringLiteral("[/tmp/a b/$(touch x)]\n[4]\n[Pedavo\\ Service]\n[ä;`x`]"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(Scripts, MissingOrBrokenScriptsAnswerNothing) {
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Fehlt"), {}), QString());
    Script(QStringLiteral("Abbruch"), "kill -9 $$\n");
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("Abbruch"), {}), QString());
}

TEST_F(Scripts, TheTestSeamSeesNameAndArguments) {
    QString seenName;
    VariantList seen;
    DesktopServices::SetScriptRunnerForTests([&](const QString& name, const VariantList& arguments) {
        seenName = name;
        seen = arguments;
        return QStringLiteral("0");
    });
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("S"), {Variant(qint64(2))}), QStringLiteral("0"));
    DesktopServices::SetScriptRunnerForTests({});
    EXPECT_EQ(seenName, QStringLiteral("S"));
    ASSERT_EQ(seen.size(), 1);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DesktopServices::OpenUrl(QUrl(QString::fromLatin1(c.url))), c.open);
    }
    EXPECT_EQ(opened.size(), 3);
    EXPECT_FALSE(DesktopServices::OpenLocalItem(FolderItem()));
    EXPECT_TRUE(DesktopServices::OpenLocalItem(FolderItem(QStringLiteral("/"))));
    EXPECT_EQ(opened.last(), QStringLiteral("file:///"));
    DesktopServices::SetOpenerForTests({});
}

TEST(RevealInFileManager, AsksTheFileBrowserElseOpensTheParentFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/a,b 'c'";
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList calls;
    int exitCode = 0;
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
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(folder).toEncoded()).replace(",", "%2C");
    EXPECT_TRUE(calls[0].startsWith("dbus-send "));
    EXPECT_TRUE(calls[0].contains(" | array:string:" + uri + " | string:")) << calls[0].toStdString();
    EXPECT_FALSE(uri.contains(QLatin1Char(',')));
    EXPECT_TRUE(opened.isEmpty());

    exitCode = 1;  // no file browser answers
    EXPECT_TRUE(DesktopServices::RevealInFileManager(FolderItem(folder)));
    EXPECT_EQ(opened, QStringList{root.path()});
    EXPECT_FALSE(DesktopServices::RevealInFileManager(FolderItem(root.path() + "/fehlt")));
    DesktopServices::SetProcessRunnerForTests({});
    DesktopServices::SetOpenerForTests({});
}

}  // namespace
