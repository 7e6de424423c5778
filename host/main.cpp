// Movara: the desktop host program. Creates the application and its main
// window and hands control to the App library.

#include "app_binding.h"
#include "main.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("MainWindow"));
    return movara::appMain(app, window);
}
