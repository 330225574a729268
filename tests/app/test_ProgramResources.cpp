/*
 * Tests for the program's pictures and bundled scripts. Pictures are read from a folder set
 * through a test hook, and a load counter shows that each one is cached after its first successful
 * load, that it is shared with the look's own picture requests, and that a missing or unreadable
 * one is tried again later. Script accessors are checked with a stub runner that records the
 * script name and arguments. The last test runs the shipped update script on a real archive. Each
 * test that sets a hook clears it again at its end.
 */
#include "app/ProgramResources.h"
#include "system/BundleScripts.h"
#include "ui/look/Pictures.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramResources, EveryPictureIsBundledAtItsSize) {
    // The pictures of the built bundle's Contents/Resources.
    ProgramResources::Internal::SetPictureFolderForTests(TestSupport::BundleDir() + "/Resources");
    const QStringList names = ProgramResources::PictureNames();
    // The bundle must hold exactly 76 named pictures.
    ASSERT_EQ(names.size(), 76);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const PictureRef picture = ProgramResources::Picture(name);
        ASSERT_TRUE(picture);
        // The name ends in the width; icons are square, the product wordmark
        // is 162 x 48 (and its twin twice that).
        const int size = name.section(QLatin1Char('_'), -1).toInt();
        // The width is the part after the last '_'. For the wordmark named with 324 this gives a
        // height of 324 * 48 / 162 = 96; an icon such as picCmd_Add_16 must be 16 x 16.
        const int height = name.startsWith(QLatin1String("picVLMPedavo_")) ? size * 48 / 162 : size;
        EXPECT_EQ(picture->size(), QSize(size, height));
    }
    EXPECT_EQ(ProgramResources::pv_service_48()->width(), 48);
    EXPECT_EQ(ProgramResources::picVLMPedavo_324()->width(), 324);
    EXPECT_EQ(ProgramResources::picCmd_FolderOpen_16()->width(), 16);
    // An unknown name gives an empty reference instead of a placeholder picture.
    EXPECT_FALSE(ProgramResources::Picture(QStringLiteral("kein_bild_16")));
    ProgramResources::Internal::SetPictureFolderForTests(QString());
}

TEST(ProgramResources, AnAccessorAnswersTheSameObjectAndLoadsOnce) {
    ProgramResources::Internal::SetPictureFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    const PictureRef first = ProgramResources::picVLMPedavo_162();
    ASSERT_TRUE(first);
    EXPECT_EQ(ProgramResources::picVLMPedavo_162().get(), first.get());
    EXPECT_EQ(ProgramResources::picVLMPedavo_162().get(), first.get());
    // The count is read before the 324 picture is asked for, so it covers only the three requests
    // for the 162 picture, which must have loaded once.
    EXPECT_EQ(ProgramResources::Internal::PictureLoadCount(), 1);
    // Another size of the same picture is a separate object.
    EXPECT_NE(ProgramResources::picVLMPedavo_324().get(), first.get());
    ProgramResources::Internal::SetPictureFolderForTests(QString());
}

// One loader for every picture: an accessor and the look's request of the
// same name answer one object, whichever asks first.
TEST(ProgramResources, AccessorsShareTheLooksPictureObjects) {
    ProgramResources::Internal::SetPictureFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    // Both loaders point at the same folder, so a cache shared between them can hand out one
    // object.
    modPictures::SetResourcesDir(TestSupport::SourceDir() + "/resources/Resources");
    const PictureRef byLook = modPictures::picCmd(QStringLiteral("Add"), 16);
    ASSERT_TRUE(byLook);
    EXPECT_EQ(ProgramResources::picCmd_Add_16().get(), byLook.get());
    const PictureRef byAccessor = ProgramResources::pv_service_96();
    ASSERT_TRUE(byAccessor);
    EXPECT_EQ(modPictures::Resource(QStringLiteral("pv_service_96")).get(), byAccessor.get());
    // Two pictures, two loads, even though each one was asked for by both sides.
    EXPECT_EQ(ProgramResources::Internal::PictureLoadCount(), 2);
    modPictures::SetResourcesDir(QString());
    ProgramResources::Internal::SetPictureFolderForTests(QString());
}

TEST(ProgramResources, AMissingPictureIsTriedAgainUntilItIsThere) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ProgramResources::Internal::SetPictureFolderForTests(folder.path());
    // Nothing is in the folder yet, so the result is empty.
    EXPECT_FALSE(ProgramResources::picCmd_Add_24());
    TestSupport::WriteFile(folder.path() + "/picCmd_Add_24.png", "kein PNG");
    EXPECT_FALSE(ProgramResources::picCmd_Add_24());
    // The file with bytes that are not a PNG counts as a load attempt, while the absent file
    // before it does not.
    EXPECT_EQ(ProgramResources::Internal::PictureLoadCount(), 1);  // the unreadable file was tried
    QFile::remove(folder.path() + "/picCmd_Add_24.png");
    ASSERT_TRUE(QFile::copy(TestSupport::SourceDir() + "/resources/Resources/picCmd_Add_24.png",
                            folder.path() + "/picCmd_Add_24.png"));
    const PictureRef loaded = ProgramResources::picCmd_Add_24();
    ASSERT_TRUE(loaded);
    // Once the real file is in place it loads and is cached; asking again costs no further load.
    EXPECT_EQ(ProgramResources::picCmd_Add_24().get(), loaded.get());
    EXPECT_EQ(ProgramResources::Internal::PictureLoadCount(), 2);
    ProgramResources::Internal::SetPictureFolderForTests(QString());
}

TEST(ProgramResources, ScriptsAreBundled) {
    // Both script files must be copied into the built bundle's resources.
    for (const char* name : {"AppleScript_ReplaceFileWithPerm.scpt", "AppleScript_update_service.scpt"})
        EXPECT_TRUE(QFile::exists(TestSupport::BundleDir() + "/Resources/" + QLatin1String(name))) << name;
}

TEST(ProgramResources, ScriptAccessorsPassTheirArgumentsUnchanged) {
    QString seenName;
    VariantList seen;
    // The stub returns "20" so the test can see that the accessor hands back whatever the runner
    // answers.
    DesktopServices::SetScriptRunnerForTests([&](const QString& name, const VariantList& arguments) {
        seenName = name;
        seen = arguments;
        return QStringLiteral("20");
    });
    const VariantList arguments = ProgramResources::UpdateService_Arguments(
        QStringLiteral("/tmp/u/update.zip"), QStringLiteral("/tmp/u"), QStringLiteral("/opt/Pedavo Service.app"),
        QStringLiteral("/opt"), QStringLiteral("Pedavo Service"), QStringLiteral("2024.1.1"));
    EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QStringLiteral("20"));
    EXPECT_EQ(seenName, QStringLiteral("AppleScript_update_service"));
    ASSERT_EQ(seen.size(), 7);
    // The name argument with a space comes back escaped with a backslash, while the version passes
    // through unchanged.
    EXPECT_EQ(seen[4].StringValue(), QStringLiteral("Pedavo\\ Service"));
    EXPECT_EQ(seen[5].StringValue(), QStringLiteral("2024.1.1"));
    EXPECT_EQ(seen[6].Kind(), Variant::TypeInt64);
    // A seventh argument is added as an Int64; it is 2 for a program under /opt.
    EXPECT_EQ(seen[6].Int64Value(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seen[i].Kind(), Variant::TypeText) << i;

    // This accessor forwards its list as given: two entries in, two entries seen.
    EXPECT_EQ(ProgramResources::AppleScript_ReplaceFileWithPerm({Variant(QStringLiteral("/a")), Variant(QStringLiteral("/b"))}),
              QStringLiteral("20"));
    EXPECT_EQ(seenName, QStringLiteral("AppleScript_ReplaceFileWithPerm"));
    EXPECT_EQ(seen.size(), 2);
    // An empty function removes the stub again.
    DesktopServices::SetScriptRunnerForTests({});
}

TEST(ProgramResources, UpdateArgumentsForAMountedVolumeAndOneWordNames) {
    const VariantList mounted = ProgramResources::UpdateService_Arguments(
        QStringLiteral("a.zip"), QStringLiteral("."), QStringLiteral("/VOLUMES/Stick/P.app"),
        QStringLiteral("/VOLUMES/Stick"), QStringLiteral("Pedavo"), QStringLiteral("2024.1.1"));
    // With the program and folder under /VOLUMES the added seventh argument is 4, and a one-word
    // name is left without escapes.
    EXPECT_EQ(mounted[6].Int64Value(), 4);
    EXPECT_EQ(mounted[4].StringValue(), QStringLiteral("Pedavo"));
}

// The shipped update script on a real archive (needs unzip or python3).
TEST(ProgramResources, UpdateScriptInstallsANewVersion) {
    // The wizard names the program "Pedavo Service"; a bundle whose program is
    // named like the bundle is checked for that program instead.
    struct Case {
        const char* bundleName;
        const char* programName;
    };
    // The second case has a program file named like its bundle.
    const Case cases[] = {{"Pedavo Service.app", "Pedavo Service"},
                          {"Pedavo Service Konfiguration.app", "Pedavo Service Konfiguration"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleName);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // The system's `true` program stands in as a startable bundle program that exits with 0.
        const QString trueProgram = QStandardPaths::findExecutable(QStringLiteral("true"));
        const QString bundle = root.path() + "/" + QString::fromUtf8(c.bundleName);
        QDir().mkpath(bundle + "/Contents/MacOS");
        TestSupport::WriteFile(bundle + "/Contents/version", "alt");
        ASSERT_TRUE(QFile::copy(trueProgram, bundle + "/Contents/MacOS/" + QString::fromUtf8(c.programName)));
        // The staging tree holds the bundle folder itself, so the archive's top entry carries the
        // bundle's name.
        const QString staging = root.path() + "/staging/" + QString::fromUtf8(c.bundleName) + "/Contents";
        QDir().mkpath(staging + "/MacOS");
        TestSupport::WriteFile(staging + "/version", "neu");
        // The new bundle must hold a program this machine can start.
        ASSERT_TRUE(QFile::copy(trueProgram, staging + "/MacOS/" + QString::fromUtf8(c.programName)));
        const QString archive = root.path() + "/update.zip";
        // make_archive adds ".zip" to its base name, so root/update becomes root/update.zip, the
        // path in archive.
        const int zipped = QProcess::execute(QStringLiteral("python3"),
                                             {QStringLiteral("-c"),
                                              QStringLiteral("import shutil,sys; shutil.make_archive(sys.argv[1], 'zip', sys.argv[2])"),
                                              root.path() + "/update", root.path() + "/staging"});
        // Without python3 the rest of the test is skipped rather than failed.
        if (zipped != 0)
            GTEST_SKIP() << "python3 is needed to build the archive";
        DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
        const VariantList arguments = ProgramResources::UpdateService_Arguments(
            archive, root.path(), bundle, root.path(), QStringLiteral("Pedavo Service"), QStringLiteral("2024.1.1"));
        // A run that answers "0" must leave the new version file in the bundle and no
        // "<bundle>.2024.1.1.old" copy beside it.
        EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QStringLiteral("0"));
        EXPECT_EQ(TestSupport::ReadFile(bundle + "/Contents/version"), QByteArray("neu"));
        EXPECT_FALSE(QFile::exists(bundle + ".2024.1.1.old"));
        QFile::remove(archive);
        // With the archive removed, the same call must answer "5".
        EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QStringLiteral("5"));
        DesktopServices::SetScriptFolderForTests(QString());
    }
}

}  // namespace
