// The reference for the program's start-up figure: a bare QMainWindow with a
// menu bar of the same menus, built the same way, shown, and (with
// "--quit-after-start") left after its first paint by the same probe.
// Linked against Qt Widgets alone.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/QuitAfterStart.h"

namespace {

void AddItems(QMenuBar* bar, const QString& caption, const QStringList& items) {
    QMenu* menu = new QMenu(caption, bar);
    for (const QString& item : items) {
        if (item == u"-")
            menu->addSeparator();
        else
            menu->addAction(item);
    }
    bar->addMenu(menu);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (QuitAfterStart::Requested(application.arguments()))
        QuitAfterStart::Install(application);

    QMainWindow window;
    auto* bar = new QMenuBar();
    AddItems(bar, QStringLiteral("&Ablage"),
             {QStringLiteral("&Ordner"), QStringLiteral("-"), QStringLiteral("&Beenden")});
    AddItems(bar, QStringLiteral("&Bearbeiten"),
             {QStringLiteral("&Widerrufen"), QStringLiteral("-"), QStringLiteral("&Ausschneiden"),
              QStringLiteral("&Kopieren"), QStringLiteral("&Einsetzen"), QStringLiteral("&Löschen"),
              QStringLiteral("-"), QStringLiteral("&Alle auswählen")});
    AddItems(bar, QStringLiteral("E&xtras"), {QStringLiteral("Programm &updaten...")});
    AddItems(bar, QStringLiteral("&Hilfe"),
             {QStringLiteral("&Anleitung anzeigen"), QStringLiteral("-"), QStringLiteral("&Homepage"),
              QStringLiteral("&Downloadseite"), QStringLiteral("-"), QStringLiteral("&Infos über...")});
    window.setMenuBar(bar);
    window.setWindowTitle(QStringLiteral("Pedavo - Service"));
    window.resize(800, 560);
    window.show();
    return application.exec();
}
