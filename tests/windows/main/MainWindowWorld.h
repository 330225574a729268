#pragma once

// A private world for main-window tests: the controller world's fake bundle
// and main folder, a program folder with the service settings file, a
// registered application object, and message boxes that never show (each
// is recorded and answered by a queued answer or Cancel).

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/CController.h"
#include "app/ControllerWorld.h"
#include "app/interfaces/AppAccess.h"
#include "settings/CSettingsIni.h"
#include "ui/controls/labLabel.h"
#include "system/desktop/DesktopServices.h"
#include "system/FolderScan.h"
#include "ui/messages/MessageDialog.h"
#include "windows/main/DialogRegistry.h"
#include "windows/main/wndMainWindow.h"

// A settings dialog stand-in: on show it runs its action (typically setting
// App::ModalResult and changing the store), records its key and closes.
class StandInDialog final : public QDialog {
public:
    StandInDialog(QString key, std::function<void()> onShow, QStringList* opened)
        : esKey(std::move(key)), eoOnShow(std::move(onShow)), eaOpened(opened) {
        setWindowTitle(esKey);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (eaOpened)
            *eaOpened << esKey;
        if (eoOnShow)
            eoOnShow();
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    QString esKey;
    std::function<void()> eoOnShow;
    QStringList* eaOpened;
};

class MainWindowWorld : public ControllerWorld {
protected:
    void SetUp() override {
        ControllerWorld::SetUp();
        MessageDialogTesting::Reset();
        // A box nobody queued an answer for is recorded and cancelled.
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Cancel; });
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            eaOpenedUrls << url;
            return true;
        });
        esProgram = Native("Programme");
        eoApp = std::make_unique<App>();
        eoApp->Register();
        eoApp->SetMainWindowAccessor([] { return static_cast<QWidget*>(wndMainWindow::Shared()); });
    }

    void TearDown() override {
        delete eoWindow.data();
        for (const QPointer<StandInDialog>& dialog : eaDialogs) delete dialog.data();
        eaDialogs.clear();
        DialogRegistry::Settings().Clear();
        DialogRegistry::Tasks().Clear();
        DesktopServices::SetOpenerForTests({});
        eoApp.reset();
        MessageDialogTesting::Reset();
        ControllerWorld::TearDown();
    }

    // The service settings file "Pedavo_Service.ini" of the program folder:
    // logging off, the world's main folder, and the given lines.
    void WriteIni(const QString& name, const QByteArray& lines) {
        TestSupport::WriteFile(esProgram + "/" + name, "[system]\r\nlogging=0\r\n" + lines +
                                                           "\r\n[path]\r\nmain=" + Text(esMain).toUtf8() + "\r\n");
    }

    // Binds the settings (App::Init) and opens the window, which runs Init;
    // returns once the window has painted and shows its input count.
    wndMainWindow* Open(const QByteArray& system = "sv=Nordlicht\r\nenabled=1") {
        WriteIni("Pedavo_Service.ini", system);
        eoApp->Init(QString());
        eoWindow = wndMainWindow::Shared();
        eoWindow->show();
        WaitFor([this] { return eoWindow->labInputFiles()->text() != QLatin1String("unbekannt"); });
        return eoWindow;
    }

    // Registers a stand-in dialog for each key; result 1 (OK) or 0 (Cancel).
    void RegisterDialogs(DialogRegistry& registry, const QStringList& keys, qint64 result,
                         std::function<void()> onShow = {}) {
        for (const QString& key : keys) {
            registry.Register(key, [this, key, result, onShow](const QString&) {
                auto* dialog = new StandInDialog(
                    key,
                    [this, result, onShow] {
                        if (result > 0)
                            eoApp->ModalResult = result;
                        if (onShow)
                            onShow();
                    },
                    &eaOpenedDialogs);
                eaDialogs.push_back(dialog);
                return dialog;
            });
        }
    }

    // Spins the event loop until the window's folder passes have ended and
    // their results are shown.
    bool Settle() const {
        return WaitFor([this] { return !eoWindow || eoWindow->advFolderScanner()->Idle(); });
    }

    // Spins the event loop until the condition holds or two seconds passed.
    static bool WaitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(2000);
        while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // A key press and release sent to the widget ("\r" Return, "\x03" keypad Enter).
    static void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(widget, &release);
    }
    // A left click, or a double click, at the point of the widget.
    static void Click(QWidget* widget, const QPoint& at) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }
    static void DoubleClick(QWidget* widget, const QPoint& at) {
        Click(widget, at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    static QColor TextColour(QWidget* label) { return label->palette().color(QPalette::WindowText); }

    CSettingsRef Store() const { return eoApp->Controller()->Settings_Sys(); }

    QString esProgram;
    std::unique_ptr<App> eoApp;
    QPointer<wndMainWindow> eoWindow;
    std::vector<QPointer<StandInDialog>> eaDialogs;
    QStringList eaOpenedDialogs;
    QList<QUrl> eaOpenedUrls;
};
