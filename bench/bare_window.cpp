// The smallest Qt Widgets program with a main window: the yardstick the
// program's start-up time and memory are compared with.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("Bare Qt window"), &window));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
