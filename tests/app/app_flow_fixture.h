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

}  // namespace testsupport
