#pragma once
// A shown window over a program run against the demo backend (SessionTest),
// for the sheets and dialogs of the account: find visible widgets by name,
// press kit buttons, read the toast. Saves a picture of the window when
// MOVARA_SCREENSHOT_DIR names a folder (shot()), in the light look when
// MOVARA_SCREENSHOT_LOOK=light. NavigatorHomeTest adds
// the signed-in user's navigator with a "home" page in that window, where
// the sheets and settings open from.

#include "config/app_fonts.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QLabel>
#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

namespace testsupport {

class AccountSheetsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Pictures are taken with the program's theme, as a person sees the
        // sheets, in the look asked (MOVARA_SCREENSHOT_LOOK=light; the look
        // first: the theme's palette is made from it).
        if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
            if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
            AppFonts::install();
            m_theme.emplace();
        }
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        window.reset();
        m_theme.reset();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    // Drops the window with what it presents: an open sheet's task ends now,
    // while the test's values it writes to still exist.
    void closeWindow() {
        window.reset();
        settle();
    }
    // Lets the program go quiet: queued calls, replies and background work done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    template <typename T = AppActionButton>
    T* shown(const QString& name) const {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text of the visible label of that name ("<none>" when none shows).
    QString shownText(const QString& name) const {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    template <typename T = AppActionButton>
    bool waitShown(const QString& name) {
        return waitUntil([&] { return shown<T>(name) != nullptr; });
    }
    void press(const QString& name) {
        settle();
        KitPressable* button = shown<KitPressable>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->activate();
        settle();
    }
    QString toastText() const {
        QWidget* toast = currentAppToast();
        auto* text = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    bool waitToast(const QString& text) {
        return waitUntil([&] { return toastText() == text; });
    }
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        settle();
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The window at 1440x900 and at 1000x700 ("<name>-<W>x<H>"), then at its
    // size again; `inView`: the shown widget of that name scrolled into view first.
    void shotSizes(const QString& name, const QString& inView = QString()) {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) return;
        const QSize was = window->size();
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            window->resize(size);
            settle();
            if (QWidget* w = inView.isEmpty() ? nullptr : shown<QWidget>(inView))
                for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
                    if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(w);
            settle();
            shot(name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));
        }
        window->resize(was);
        settle();
    }

    std::unique_ptr<QWidget> window;

private:
    std::optional<testsupport::ProgramTheme> m_theme;
};

class NavigatorHomeTest : public AccountSheetsTest {
protected:
    void TearDown() override {
        if (root) globalNavigatorKey().detach(root);
        AccountSheetsTest::TearDown();
    }
    // Signs in as `username` and shows the home page in the window, resized
    // to `size` (then settled) when one is given.
    void showHome(const QString& username, std::optional<QSize> size = QSize(1440, 900)) {
        ASSERT_TRUE(session->signIn(username));
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        root = new core::Navigator(nullptr, window.get());
        column->addWidget(root);
        globalNavigatorKey().attach(root);
        home = new QLabel(QStringLiteral("home"));
        root->pushPage(home);
        if (!size) return;
        window->resize(*size);
        settle();
    }

    core::Navigator* root = nullptr;
    QLabel* home = nullptr;
};

}  // namespace testsupport
