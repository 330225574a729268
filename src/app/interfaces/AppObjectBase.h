#pragma once

#include <functional>

#include "AppAccess.h"
#include "AppInterfaces.h"

// The answers the application object of this program gives to infApp. The
// application class derives from it and overrides what it knows better (its
// windows, its settings store, the log); tests use it as a stand-in.
class AppObjectBase : public infApp {
public:
    explicit AppObjectBase(VersionData version = VersionData::ThisBuild());

    // The main window; none in the base.
    QWidget* ActiveWindow() override { return nullptr; }
    QWidget* AppWindow() override { return nullptr; }
    bool Cmd_Action(infCommand*, qint64) override { return false; }
    bool Cmd_Refresh(infCommand*) override { return false; }
    void Data_UndoRefresh(const QString&) override {}
    bool Data_UpdateTrigger(const QString&, const QString&, qint64, const std::shared_ptr<CNamedValues>&) override {
        return false;
    }
    QString Edition() override { return {}; }
    void Error_DB(qint64) override {}
    bool IsAppStoreVersion() override { return false; }
    bool IsDBHosting() override { return false; }
    // True exactly for a development build (stage code 0).
    bool IsDevVersion() override { return evVersion.StageCode == VersionData::kStageDevelopment; }
    bool IsTestsuiteVersion() override { return false; }
    // The line of the application log: the short date, a blank, the long
    // time, a blank and the text. No log file is ever set, so nothing is
    // written; the log sink, when one is set, receives every line that would
    // be. Thread-safe; the flag is not used.
    void Log(const QString& text, bool flag) override;
    using LogSink = std::function<void(const QString& line)>;
    // Replaces the process-wide sink (tests); empty removes it.
    static void SetLogSink(LogSink sink);
    // Answers false and leaves its arguments unchanged.
    bool Password_Dialog(QString&, QString&, qint64&, const std::shared_ptr<CNamedValues>&) override { return false; }
    // The store bound to the current settings file; none in the base.
    std::shared_ptr<CSettings> Settings_App() override { return nullptr; }
    // Always none: no window position is ever restored.
    std::shared_ptr<CSettings> Settings_User() override { return nullptr; }
    void Status_Refresh(qint64) override {}
    // "Pedavo Service", whatever settings file is in use.
    QString Title() override { return QStringLiteral("Pedavo Service"); }
    QString Version_Caption() override { return {}; }

    VersionData AppVersion() const override { return evVersion; }

private:
    const VersionData evVersion;
};
