#pragma once
// The program's main window. It opens at its designed size, and giving it
// its content keeps the size and position it has.

#include <QMainWindow>
#include <QSize>

class MainWindow : public QMainWindow {
public:
    static constexpr QSize designedSize{1200, 800};

    explicit MainWindow(QWidget* parent = nullptr);

    // Puts `content` into the window without changing the window's frame.
    void setContent(QWidget* content);
    // Shows the window in front of the others (a second launch asks for this).
    void bringToFront();
};
