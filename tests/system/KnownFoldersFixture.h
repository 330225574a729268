#pragma once

// A private world of known folders for tests: a fake program bundle and the
// user's folders inside one temporary folder, pinned through the seams of the
// path tokens. Restores everything when destroyed.

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
class KnownFoldersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eoRoot.isValid());
        modFiles::Internal::ResetAll();
        esRoot = eoRoot.path();
        // <root>/Programme/Pedavo Service.app/Contents/MacOS/Pedavo Service
        esProgram = Make("Programme");
        esBundle = Make("Programme/Pedavo Service.app");
        Make("Programme/Pedavo Service.app/Contents/MacOS");
        Make("Programme/Pedavo Service.app/Contents/Resources");
        Make("Programme/Pedavo Service.app/Contents/SharedSupport");
        esExe = esBundle + QStringLiteral("/Contents/MacOS/Pedavo Service");
        QFile exe(esExe);
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        modFiles::Internal::SetExecutablePath(esExe);

        esHome = Make("home/anna");
        Pin(modFiles::Internal::KnownFolder::UserHome, esHome);
        Pin(modFiles::Internal::KnownFolder::Desktop, Make("home/anna/Schreibtisch"));
        Pin(modFiles::Internal::KnownFolder::Documents, Make("home/anna/Dokumente"));
        Pin(modFiles::Internal::KnownFolder::Pictures, Make("home/anna/Bilder"));
        Pin(modFiles::Internal::KnownFolder::UserAppData, Make("home/anna/.local/share"));
        Pin(modFiles::Internal::KnownFolder::Temp, Make("tmp"));
        Pin(modFiles::Internal::KnownFolder::SharedAppData, Make("shared"));
        Pin(modFiles::Internal::KnownFolder::Applications, Make("opt"));
    }

    void TearDown() override { modFiles::Internal::ResetAll(); }

    // Creates the folder (relative to the root) and answers its native path.
    QString Make(const QString& relative) {
        const QString path = esRoot + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
    QString Native(const QString& relative) const { return esRoot + QLatin1Char('/') + relative; }
    static void Pin(modFiles::Internal::KnownFolder kind, const QString& path) {
        modFiles::Internal::SetKnownFolder(kind, FolderItem(path));
    }
    static void PinNone(modFiles::Internal::KnownFolder kind) {
        modFiles::Internal::SetKnownFolder(kind, FolderItem());
    }
    // The absolute path text of a native path (folders end in ":").
    static QString Text(const QString& native) { return modExtends::Data_AbsolutePath(FolderItem(native)); }

    // Moves the program (its bundle) into another folder of the root.
    void MoveProgramTo(const QString& relativeFolder) {
        const QString folder = Make(relativeFolder);
        const QString bundle = folder + QStringLiteral("/Pedavo Service.app");
        ASSERT_TRUE(QDir().rename(esBundle, bundle));
        esBundle = bundle;
        esProgram = folder;
        esExe = esBundle + QStringLiteral("/Contents/MacOS/Pedavo Service");
        modFiles::Internal::SetExecutablePath(esExe);
    }

    QTemporaryDir eoRoot;
    QString esRoot, esProgram, esBundle, esExe, esHome;
    AppObjectBase eoApp;
    AppAccess::ScopedApp eoRegistered{&eoApp};
};
