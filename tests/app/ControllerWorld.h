#pragma once

// A private world for controller tests: a fake program bundle (its
// SharedSupport is the resource folder), a main folder, a pinned clock and an
// in-memory service settings store, all inside one temporary folder.
// Restores the path-token module values when destroyed.

#include "app/CController.h"
#include "core/values/TextCodec.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

class ControllerWorld : public ::testing::Test {
protected:
    // 5 March 2024, 14:19:06 local time.
    static QDateTime Moment(int day = 5, int hour = 14, int minute = 19, int second = 6) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), Qt::LocalTime);
    }

    void SetUp() override {
        ASSERT_TRUE(eoRoot.isValid());
        modFiles::Internal::ResetAll();
        esRoot = eoRoot.path();
        Make("Programme/Pedavo Service.app/Contents/MacOS");
        esSV = Make("Programme/Pedavo Service.app/Contents/SharedSupport/sv");
        const QString exe = Native("Programme/Pedavo Service.app/Contents/MacOS/Pedavo Service");
        TestSupport::WriteFile(exe, {});
        modFiles::Internal::SetExecutablePath(exe);
        // Keep every known folder inside the world.
        modFiles::Internal::SetKnownFolder(modFiles::Internal::KnownFolder::Documents, FolderItem(Make("Dokumente")));
        modFiles::Internal::SetKnownFolder(modFiles::Internal::KnownFolder::SharedAppData, FolderItem(Make("shared")));
        modFiles::Internal::SetKnownFolder(modFiles::Internal::KnownFolder::Desktop, FolderItem(Make("Desktop")));

        esMain = Native("main");
        eoSettings = std::make_shared<CSettings>();
        Set("path=main", Text(esMain));
        eoNow.emplace(Moment());
    }

    void TearDown() override {
        eoNow.reset();
        modFiles::Internal::ResetAll();
    }

    void Set(const QString& address, const QString& value) { eoSettings->SetAsString(address, value); }
    void PinClock(const QDateTime& moment) {
        eoNow.reset();
        eoNow.emplace(moment);
    }

    // Creates the folder (relative to the root) and answers its native path.
    QString Make(const QString& relative) {
        const QString path = Native(relative);
        QDir().mkpath(path);
        return path;
    }
    QString Native(const QString& relative) const { return esRoot + QLatin1Char('/') + relative; }
    // The absolute path text of a native path (existing folders end in ":").
    static QString Text(const QString& native) { return modExtends::Data_AbsolutePath(FolderItem(native)); }

    // A log file of the default log folder, as bytes and decoded.
    QString LogPath(const QString& kind, const QString& date = QStringLiteral("2024-03-05")) const {
        return esMain + QStringLiteral("/Protokolle/") + kind + QLatin1Char('_') + date + QStringLiteral(".log");
    }
    QString Log(const QString& kind, const QString& date = QStringLiteral("2024-03-05")) const {
        return TextCodec::Decode(TestSupport::ReadFile(LogPath(kind, date)), "macintosh");
    }
    bool LogExists(const QString& kind) const { return QFile::exists(LogPath(kind)); }

    // The header block as it is written at the pinned moment.
    static QString Header(const QString& title, const QString& stamp = QStringLiteral("2024-03-05 14:19:06")) {
        const QString dashes(50, QLatin1Char('-'));
        return QStringLiteral("\n") + dashes + QLatin1Char('\n') + title + QStringLiteral(" vom ") + stamp +
               QStringLiteral("\nVersion: 2024.1.1\n") + dashes + QLatin1Char('\n');
    }
    // One stamped entry line.
    static QString Entry(const QString& text, const QString& stamp = QStringLiteral("2024-03-05 14:19:06")) {
        return stamp + QStringLiteral("  \t") + text + QLatin1Char('\n');
    }

    QTemporaryDir eoRoot;
    QString esRoot;
    QString esMain;
    QString esSV;
    CSettingsRef eoSettings;
    std::optional<TestSupport::ScopedNow> eoNow;
};
