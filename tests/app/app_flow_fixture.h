#pragma once

// A test of the whole program: the GymApp window over the fake backend and
// its demo data, driven on the virtual clock as a person would (buttons
// pressed, widgets clicked), each step kept as a picture when asked.

#include "config/client_colors.h"
#include "core/router.h"
#include "gym_app.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"

#include <QTest>
#include <functional>
#include <memory>

namespace testsupport {

class AppFlowTest : public SessionTest {
protected:
    static constexpr int kFlowWait = 20000;

    void TearDown() override {
        closeApp();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    // The program's window at that size, services not connected, signed in as `username`;
    // true once the router is at a location `atHome` accepts.
    [[nodiscard]] bool openAppAs(const QString& username, QSize size, const std::function<bool(const QString&)>& atHome,
                                 bool signIn = true) {
        closeApp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get(), kWaitMs)) return false;
        if (signIn && !session->signIn(username)) return false;
        return until([&] { return app->router() && atHome(app->router()->location()); });
    }
    void closeApp() {
        app.reset();
        QCoreApplication::processEvents();
    }

    template <class T = QWidget>
    T* shown(const QString& name) const {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <class T = QWidget>
    T* waitShown(const QString& name) {
        T* found = nullptr;
        until([&] { return (found = shown<T>(name)) != nullptr; });
        return found;
    }
    bool until(const std::function<bool()>& f) { return waitUntilAdvancing(clock, f, 50, kFlowWait); }
    void quiet() { ASSERT_TRUE(advanceQuietly(clock, 100, 20)); }
    // A kit button, pressed as its shortcut does.
    void press(const QString& name) {
        quiet();
        auto* b = waitShown<KitPressable>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->activate();
        quiet();
    }
    // A real click on a shown widget (a tile, a row, a header action).
    void tap(const QString& name) {
        quiet();
        QWidget* w = waitShown(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        quiet();
    }
    QString toast() const { return shownToastText(); }
    // The window as a picture "<name>-<W>x<H>-<look>", once its motion has settled.
    void keep(const QString& name, qint64 settleMs = 600) {
        if (!ProgramTheme::picturesWanted()) return;
        ASSERT_TRUE(advanceQuietly(clock, settleMs));
        const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
        keepScreenshot(app.get(), QStringLiteral("%1-%2x%3-%4").arg(name).arg(app->width()).arg(app->height()).arg(look));
    }

    std::unique_ptr<GymApp> app;
};

// A professional's settings in the whole program: the "Profilo" tab, the
// settings window over it, their rows pressed and their dialogs closed.
class ProSettingsFlowTest : public AppFlowTest {
protected:
    // Opens the program at 1440x900 in the look asked (signed in by the
    // dark pass, kept by the light one), waits for `home`, presses the
    // "Profilo" tab `nav` and waits for the profile at `profile`.
    void openOwnProfile(const QString& username, const QString& home, const QString& nav, const QString& profile, bool light) {
        ClientColors::setLight(light);
        ASSERT_TRUE(openAppAs(username, QSize(1440, 900), [home](const QString& at) { return at == home; }, !light));
        quiet();
        press(nav);
        ASSERT_TRUE(waitShown(QStringLiteral("proProfileView")));
        EXPECT_EQ(app->router()->location(), profile);
    }
    // The profile's gear: the settings window on its account page (`accountRow` shown).
    void openSettingsWindow(const QString& accountRow) {
        press(QStringLiteral("proProfileSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsDesktop")));
        EXPECT_TRUE(waitShown(accountRow));
    }
    // Closes the dialog, sheet or page that holds the shown widget `name`.
    void closeTop(const QString& name) {
        QWidget* w = shown(name);
        ASSERT_TRUE(w) << name.toStdString();
        popRoute(w);
        ASSERT_TRUE(until([&] { return !shown(name); }));
        quiet();
    }
    // The row's button (or the row itself when it is the control).
    void rowButton(const QString& row) {
        quiet();
        QWidget* view = waitShown(row);
        ASSERT_TRUE(view) << row.toStdString();
        auto* button = view->findChild<KitPressable*>(QStringLiteral("settingsRowButton"));
        if (!button) button = qobject_cast<KitPressable*>(view);
        ASSERT_TRUE(button) << row.toStdString();
        button->activate();
        quiet();
    }
};

}  // namespace testsupport
