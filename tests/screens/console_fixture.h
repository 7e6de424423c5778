#pragma once
// The consoles of the gym's own people in the real program: the root app
// over a session against the fake backend, at a window size chosen per
// test, with helpers to find what is on screen.

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/shell/shell_back.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/elided_text.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/side_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <functional>

namespace testsupport {

class ConsoleTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The owner's welcome sheet would take the focus in the middle of a look.
        session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
        lightLook();
    }
    // The screenshots of the light look come from the same tests.
    static void lightLook() {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
    }
    void TearDown() override {
        ClientColors::setLight(false);
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    void startApp(QSize size = QSize(1440, 900)) {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), kWaitMs));
    }
    core::Router* router() { return app ? app->router() : nullptr; }
    bool signInTo(const QString& user, const QString& home) {
        if (!session->signIn(user)) return false;
        return waitUntilAdvancing(clock, [&] { return router() && router()->location() == home; });
    }
    template <typename T>
    T* shown(const QString& name = QString()) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <typename T>
    QList<T*> allShown(const QString& name = QString()) {
        QList<T*> out;
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) out << w;
        return out;
    }
    // The text of a visible label by object name (empty when there is none).
    QString labelText(const QString& name) {
        QLabel* l = shown<QLabel>(name);
        return l ? l->text() : QString();
    }
    bool anyLabelReads(const QString& text) {
        for (QLabel* l : app->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) return true;
        for (ElidedText* l : app->findChildren<ElidedText*>())
            if (l->isVisible() && l->text() == text) return true;
        return false;
    }
    // Waits, the virtual clock advancing, until f holds.
    bool until(const std::function<bool()>& f) { return waitUntilAdvancing(clock, f); }
    // The text of the toast shown now (empty without one).
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    // The shown kit button of that name, pressed as its shortcut does; false when none shows.
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        if (!until([&] { return (b = shown<KitPressable>(name)) != nullptr; })) return false;
        b->activate();
        return true;
    }
    // Closes the topmost dialog or sheet of the window; false when none is open.
    bool closeTopModalEntryForTest() { return closeTopModalEntry(app.get()); }
    void keepShot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name));
    }

    // The window at 1440x900 and 1000x700 ("<name>-<W>x<H>.png"), then at its size again.
    void keepShotSizes(const QString& name) {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) return;
        const QSize was = app->size();
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            app->resize(size);
            waitUntilAdvancing(clock, [] { return true; });
            QCoreApplication::processEvents();
            keepShot(name + QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height()));
        }
        app->resize(was);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<GymApp> app;
};

}  // namespace testsupport
