/*
 * Carries the window's geometry from one run to the next through an INI file. Closing writes it
 * under a key built from the screen, and restorePlace looks that key up among the screens present,
 * then fits the rectangle to the usable area. Reader and writer must build keys with the same
 * screenKey, or kept places are no longer found.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

// The window's places, one per screen, beside the preferences.
QSettings placeStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"), QStringLiteral("window"));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Movara"));
    resize(designedSize);
}

void MainWindow::setContent(QWidget* content) {
    const QRect frame = geometry();
    setCentralWidget(content);
    // Swapping the central widget can make the layout resize the window, so the earlier geometry
    // is put back.
    setGeometry(frame);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

QString MainWindow::screenKey(const QScreen* screen) {
    if (!screen) return QStringLiteral("none");
    QString name = screen->name().isEmpty() ? QStringLiteral("screen") : screen->name();
    // QSettings reads a slash as a group separator and does not allow backslashes in keys: "DP/1"
    // at 1920x1080 becomes "DP_1_1920x1080".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("%1_%2x%3").arg(name).arg(screen->geometry().width()).arg(screen->geometry().height());
}

void MainWindow::restorePlace() {
    QSettings store = placeStore();
    const QString lastKey = store.value(QStringLiteral("lastScreen")).toString();
    QScreen* target = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screenKey(screen) == lastKey) target = screen;
    if (!target) target = QGuiApplication::primaryScreen();
    if (!target) return;
    const QRect available = target->availableGeometry();
    store.beginGroup(QStringLiteral("screens/") + screenKey(target));
    const QRect kept = store.value(QStringLiteral("geometry")).toRect();
    const bool maximized = store.value(QStringLiteral("maximized")).toBool();
    store.endGroup();
    QRect wanted = kept;
    // A missing entry reads as a null rectangle, which is invalid and so also ends up at the
    // designed size.
    if (!wanted.isValid() || wanted.width() < 200 || wanted.height() < 150) {
        wanted = QRect(QPoint(), designedSize);
        wanted.moveCenter(available.center());
    }
    setGeometry(clampedToScreen(wanted, available));
    // Set after the geometry, so that leaving the maximized state has a normal size to return to.
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::keepPlace() const {
    QScreen* current = screen();
    if (!current) return;
    QSettings store = placeStore();
    const QString key = screenKey(current);
    // Written before beginGroup, which would otherwise put the key inside the screen's group.
    store.setValue(QStringLiteral("lastScreen"), key);
    store.beginGroup(QStringLiteral("screens/") + key);
    // A maximized or full-screen window keeps its normal rectangle, not the one filling the
    // screen.
    store.setValue(QStringLiteral("geometry"), isMaximized() || isFullScreen() ? normalGeometry() : geometry());
    store.setValue(QStringLiteral("maximized"), isMaximized());
    store.endGroup();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    keepPlace();
    QMainWindow::closeEvent(event);
}

QRect clampedToScreen(const QRect& wanted, const QRect& available) {
    if (!available.isValid()) return wanted;
    // Cutting the size first guarantees the moves below can satisfy both edges. With 1920x1040
    // available from 0,0, a 1200x800 window at 1500,900 moves to 720,240.
    QRect out(wanted.topLeft(), wanted.size().boundedTo(available.size()));
    if (out.right() > available.right()) out.moveRight(available.right());
    if (out.bottom() > available.bottom()) out.moveBottom(available.bottom());
    if (out.left() < available.left()) out.moveLeft(available.left());
    if (out.top() < available.top()) out.moveTop(available.top());
    return out;
}
