// Process entry of the configuration program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pedavo Service Konfiguration"));
    QApplication::setOrganizationName(QStringLiteral("Pedavo"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pedavo - Service"));
    window.resize(800, 560);
    window.show();
    return application.exec();
}
