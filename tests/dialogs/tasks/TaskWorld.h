#pragma once

// A world for the task editors: the settings dialogs' world (service settings
// file, application object, recorded message boxes) with the task folder
// "%main%/Aufgaben" and the main window, whose chosen task store the editors
// work on. Boxes nobody queued an answer for are recorded and cancelled.

#include "../settings/DialogWorld.h"

#include "dialogs/tasks/dlgSettings_New_Task.h"
#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
#include "system/desktop/DesktopServices.h"
#include "ui/lists/lstPopup.h"
#include "windows/main/wndMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

class TaskWorld : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            eaOpenedUrls << url;
            return true;
        });
    }
    void TearDown() override {
        delete eoWindow.data();
        NewTaskTesting::SetAfterReload({});
        SettingsFileTesting::SetWriteFunction({});
        DesktopServices::SetOpenerForTests({});
        DialogWorld::TearDown();
    }

    QString Tasks() const { return esMain + QStringLiteral("/Aufgaben"); }
    QString TaskPath(const QString& name) const { return Tasks() + QLatin1Char('/') + name; }
    void WriteTask(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(Tasks());
        TestSupport::WriteFile(TaskPath(name), bytes);
    }
    QByteArray TaskBytes(const QString& name) const { return TestSupport::ReadFile(TaskPath(name)); }

    // Opens the service settings (with the given lines) and the main window,
    // and chooses the task of that name when one is given.
    wndMainWindow* OpenWindow(const QByteArray& sections = {}, const QString& task = QString()) {
        Open(sections);
        eoWindow = wndMainWindow::Shared();
        eoWindow->show();
        if (!task.isEmpty())
            eoWindow->lstTasks()->Sel_Key(task, 0);
        return eoWindow;
    }
    CSettings& Task() { return *eoWindow->Settings_Task(); }

    static QStringList Messages() {
        QStringList texts;
        for (const auto& shown : MessageDialogTesting::Shown())
            texts << shown.Dialog.Message + QStringLiteral(" / ") + shown.Dialog.Explanation;
        return texts;
    }

    QPointer<wndMainWindow> eoWindow;
    QList<QUrl> eaOpenedUrls;
};
