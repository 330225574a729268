#pragma once

#include "VersionData.h"
#include "core/values/Variant.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// The interfaces through which shared code (system information, path tokens,
// the settings-file location, progress display, message boxes, web clients)
// asks the one application object for services without depending on the
// application class. Declared types only; nothing here links above the core.

class QWidget;
class CSettings;
class CNamedValues;
class CProgress;

// A command descriptor: the parameter type of infApp::Cmd_Action and
// infApp::Cmd_Refresh. No class of this program implements it.
class infCommand {
public:
    virtual ~infCommand() = default;

    virtual QString Cmd_Caption() const = 0;
    virtual void Cmd_Caption(const QString& value) = 0;
    virtual void Cmd_Checked(bool value) = 0;
    virtual qint64 Cmd_Command() const = 0;
    virtual void Cmd_Command(qint64 value) = 0;
    virtual bool Cmd_Enabled() const = 0;
    virtual void Cmd_Enabled(bool value) = 0;
    virtual void Cmd_HelpTag(const QString& value) = 0;
    virtual void Cmd_IconName(const QString& value) = 0;
    virtual void Cmd_KeyboardShortcut(const QString& value) = 0;
    virtual QString Cmd_Name() const = 0;
    virtual void Cmd_Name(const QString& value) = 0;
    virtual Variant Cmd_Tag() const = 0;
    virtual void Cmd_Tag(const Variant& value) = 0;
    virtual void Cmd_Visible(bool value) = 0;
};

// Named only as the result type of infWnd::Module_Current; it declares no
// operations in this program.
class infModule {
public:
    virtual ~infModule() = default;
};

// Services of a main window. The main window implements both and answers
// none; no code calls them.
class infWnd {
public:
    virtual ~infWnd() = default;

    virtual std::shared_ptr<infModule> Module_Current() = 0;
    virtual std::shared_ptr<CProgress> Progress() = 0;
};

// Application services that shared code asks of the application object.
// Code below the application asks AppAccess::App() (null until start-up has
// registered the object) and must test the answer before using it.
//
// Every operation runs on the main thread except Log, which worker threads
// call as well: implementations of Log must be thread-safe.
class infApp {
public:
    virtual ~infApp() = default;

    virtual QWidget* ActiveWindow() = 0;
    virtual QWidget* AppWindow() = 0;
    virtual bool Cmd_Action(infCommand* command, qint64 code) = 0;
    virtual bool Cmd_Refresh(infCommand* command) = 0;
    virtual void Data_UndoRefresh(const QString& text) = 0;
    virtual bool Data_UpdateTrigger(const QString& first, const QString& second, qint64 code,
                                    const std::shared_ptr<CNamedValues>& record) = 0;
    virtual QString Edition() = 0;
    virtual void Error_DB(qint64 code) = 0;
    virtual bool IsAppStoreVersion() = 0;
    virtual bool IsDBHosting() = 0;
    virtual bool IsDevVersion() = 0;
    virtual bool IsTestsuiteVersion() = 0;
    virtual void Log(const QString& text, bool reserved) = 0;  // reserved: unused, callers pass false
    virtual bool Password_Dialog(QString& user, QString& password, qint64& code,
                                 const std::shared_ptr<CNamedValues>& record) = 0;
    virtual std::shared_ptr<CSettings> Settings_App() = 0;
    virtual std::shared_ptr<CSettings> Settings_User() = 0;
    virtual void Status_Refresh(qint64 code) = 0;
    virtual QString Title() = 0;
    virtual QString Version_Caption() = 0;

    // The folder of the settings file the application's store is bound to
    // (native path); "" without a file-bound store.
    virtual QString Settings_AppFolder() { return {}; }

    // The version data given at creation and the build date (a new date value
    // on every call). Thread-safe.
    virtual VersionData AppVersion() const { return VersionData::ThisBuild(); }
    virtual DateRef AppBuildDate() const { return BuildDate(); }
};
