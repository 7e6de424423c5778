#include "main_window.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Movara"));
    resize(designedSize);
}

void MainWindow::setContent(QWidget* content) {
    const QRect frame = geometry();
    setCentralWidget(content);
    setGeometry(frame);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}
