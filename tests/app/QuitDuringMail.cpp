// The program's start-up with the mail dialog open and a test mail under way,
// for the quit tests: a plain main window, the mail dialog shown over it by
// the program's modal dialog service, and its "Test E-Mail senden" pressed.
// The program folder is the folder PV_TEST_PROGRAM_FOLDER names, so the mail
// settings are read from the settings file there. Just before the mail goes
// out, the file PV_TEST_WINDOWS gets the window ids of the main window and
// the dialog ("<main> <dialog>\n"). A run that nothing quits ends after 30 s
// with exit code 3.
#include <QFile>
#include <QTimer>

#include "ProgramInFolder.h"
#include "dialogs/settings/dlgSettings_Smtp.h"
#include "ui/controls/btnPushButton.h"
#include "ui/messages/modPVDialogs.h"

int main(int argc, char** argv) {
    return RunInProgramFolder(argc, argv, [] {
        auto* window = new QWidget;
        window->setWindowTitle(QStringLiteral("Pedavo Service"));
        window->resize(600, 400);
        QTimer::singleShot(30000, [] { QCoreApplication::exit(3); });
        QTimer::singleShot(0, window, [window] {
            dlgSettings_Smtp* dialog = dlgSettings_Smtp_Shared();
            QTimer::singleShot(200, dialog, [window, dialog] {
                dialog->activateWindow();
                const QString path = qEnvironmentVariable("PV_TEST_WINDOWS");
                QFile ids(path + QStringLiteral(".part"));
                if (ids.open(QIODevice::WriteOnly)) {
                    ids.write(QByteArray::number(window->winId()) + ' ' + QByteArray::number(dialog->winId()) + '\n');
                    ids.close();
                    QFile::rename(path + QStringLiteral(".part"), path);
                }
                dialog->btnTestmail()->click();
            });
            modPVDialogs::Dialog_Show(dialog, 0, window);
        });
        return window;
    });
}
