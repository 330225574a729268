#pragma once

// A world for the settings dialogs: the controller world's bundle and main
// folder, a settings file in the program folder, and a registered
// application object that has opened it. Message boxes are recorded.

#include "app/App.h"
#include "app/CController.h"
#include "app/ControllerWorld.h"
#include "support/TestInput.h"
#include "settings/CSettingsIni.h"
#include "system/modCrypt.h"
#include "ui/messages/MessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <memory>

class DialogWorld : public ControllerWorld {
protected:
    void SetUp() override {
        ControllerWorld::SetUp();
        MessageDialogTesting::Reset();
        esProgram = Native("Programme");
        esIni = esProgram + QStringLiteral("/Pedavo_Service.ini");
        modCrypt::SetKeyFile(TestSupport::SourceDir() + QStringLiteral("/resources/Resources/Pedavo_Service.key"));
    }
    void TearDown() override {
        // A dialog a test left open must not serve the next test.
        QList<QPointer<QWidget>> open;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(window) && !window->parentWidget())
                open.append(window);
        for (const QPointer<QWidget>& window : open)
            delete window.data();
        eoApp.reset();
        modCrypt::SetKeyFile(QString());
        MessageDialogTesting::Reset();
        ControllerWorld::TearDown();
    }

    // Writes the settings file (logging off, main folder of the world first)
    // and opens it through a registered application object.
    void Open(const QByteArray& sections = {}) {
        TestSupport::WriteFile(esIni, "[system]\nlogging=0\n" + sections + "[path]\nmain=" +
                                          Text(esMain).toUtf8() + "\n");
        eoApp = std::make_unique<App>();
        eoApp->Register();
        eoApp->Init(QString());
    }

    // The dialog has gone (closed and deleted).
    template <class T>
    static bool Closed(QPointer<T>& dialog) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    CSettings& Sys() { return *eoApp->Controller()->Settings_Sys(); }
    QByteArray FileBytes() const { return TestSupport::ReadFile(esIni); }
    qint64 ModalResult() const { return eoApp->ModalResult; }
    // The item lines of one section of the file ("<none>" when it is missing).
    QByteArray SectionBytes(const QByteArray& name) const {
        const QByteArray bytes = FileBytes();
        const QByteArray header = QByteArray("[") + name + QByteArray("]\n");
        const qsizetype start = bytes.indexOf(header);
        if (start < 0)
            return "<none>";
        QByteArray body = bytes.mid(start + header.size());
        const qsizetype next = body.indexOf("\n[");
        if (next >= 0)
            body.truncate(next + 1);
        // The empty line in front of the next section is no item line.
        if (body.endsWith("\n\n") || body == "\n")
            body.chop(1);
        return body;
    }

    QString esProgram;
    QString esIni;
    std::unique_ptr<App> eoApp;
};
