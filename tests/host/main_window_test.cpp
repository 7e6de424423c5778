// The main window opens where it was closed on the same screen, clamped to
// what the screen has now.

#include "main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>

TEST(MainWindowPlace, AWindowIsMovedAndCutToLieOnItsScreen) {
    const QRect screen(0, 0, 1440, 900);
    struct Case {
        QRect wanted;
        QRect expected;
    } cases[] = {
        {{100, 50, 1200, 800}, {100, 50, 1200, 800}},     // fits: as it was
        {{900, 500, 1200, 800}, {240, 100, 1200, 800}},   // off the right and bottom edges: moved in
        {{-300, -40, 1000, 700}, {0, 0, 1000, 700}},      // off the left and top: moved in
        {{0, 0, 2560, 1440}, {0, 0, 1440, 900}},          // larger than the screen: cut
        {{3000, 2000, 800, 600}, {640, 300, 800, 600}},   // on a screen that is gone: brought back
    };
    for (const auto& c : cases) EXPECT_EQ(clampedToScreen(c.wanted, screen), c.expected);
    // A second screen to the right keeps its own origin.
    EXPECT_EQ(clampedToScreen({1500, 100, 800, 600}, {1440, 0, 1920, 1080}), QRect(1500, 100, 800, 600));
}

TEST(MainWindowPlace, TheSizeAndPlaceOfTheLastCloseAreTakenAgain) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"), QStringLiteral("window")).clear();
        MainWindow fresh;
        fresh.restorePlace();
        EXPECT_EQ(fresh.size(), MainWindow::designedSize.boundedTo(available.size()));
        EXPECT_TRUE(available.contains(fresh.geometry())) << "the first start is on the screen";
    }
    const QRect closedAt(available.left() + 10, available.top() + 20, available.width() / 2, available.height() / 2);
    {
        MainWindow window;
        window.setGeometry(closedAt);
        window.show();
        window.close();  // keeps its place
    }
    MainWindow again;
    again.restorePlace();
    EXPECT_EQ(again.geometry(), closedAt);

    // A place kept larger than the screen is cut to it.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Movara"), QStringLiteral("window"));
    store.setValue(QStringLiteral("screens/") + MainWindow::screenKey(screen) + QStringLiteral("/geometry"),
                   QRect(available.topLeft(), available.size() * 2));
    store.sync();
    MainWindow huge;
    huge.restorePlace();
    EXPECT_EQ(huge.geometry(), available);
}
