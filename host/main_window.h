#pragma once
// The program's main window. It opens where it was last closed on the same
// screen (its size and place are kept per screen and clamped to what that
// screen has now), else at its designed size in the middle of the primary
// screen; giving it its content keeps the size and position it has.

#include <QMainWindow>
#include <QRect>
#include <QSize>

class QScreen;

class MainWindow : public QMainWindow {
public:
    static constexpr QSize designedSize{1200, 800};

    explicit MainWindow(QWidget* parent = nullptr);

    // Puts `content` into the window without changing the window's frame.
    void setContent(QWidget* content);
    // Shows the window in front of the others (a second launch asks for this).
    void bringToFront();

    // Takes the size and place kept for the screen it was last closed on
    // (when that screen is still there; otherwise the primary screen's).
    void restorePlace();
    // Keeps the size and place for the window's screen (closing does this).
    void keepPlace() const;

    // The name a screen's place is kept under: its name and its size.
    static QString screenKey(const QScreen* screen);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// `wanted` moved and cut so that it lies within `available` (a window never
// opens off the screens present or larger than its screen).
QRect clampedToScreen(const QRect& wanted, const QRect& available);
