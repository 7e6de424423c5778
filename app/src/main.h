#pragma once
// The App library's entry: the host program creates the application and its
// main window, then hands control here.

class QApplication;
class QMainWindow;

namespace movara {

// Runs the start-up steps, shows the window and runs the event loop. Returns the exit code.
int appMain(QApplication& app, QMainWindow& window);

}  // namespace movara
