#pragma once
// A shown window holding a router over the sign-in pages, a program run over
// real stores against the fake backend (demo data), the virtual clock and
// motion off. Pages other than the one under test are plain labels, so a
// test reads where a page navigated to from the router's location.

#include "core/provider_container.h"
#include "core/router.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "screens/shell/page_registry.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class SigninScreenTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
        AppAnim::setEnabled(false);
        harness = std::make_unique<SessionHarness>(backend, &clock);
        harness->settled();
    }
    void TearDown() override {
        window.reset();
        router = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        harness.reset();
        AppAnim::setEnabled(true);
        BackendTest::TearDown();
    }

    // Shows the router at location; the registered pages are built through the
    // page registry. `extra` routes go after the sign-in pages.
    void showAt(const QString& location, std::vector<core::RouteNode> extra = {}) {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        core::ProviderContainer* c = &harness->container();
        auto registered = [c](const char* name) {
            return [c, name](const core::RouteState& state) {
                return PageRegistry::buildPage(QString::fromLatin1(name), PageArgs{state, {}, *c});
            };
        };
        auto label = [](const char* text) {
            return [text](const core::RouteState&) -> QWidget* { return new QLabel(QString::fromLatin1(text)); };
        };
        std::vector<core::RouteNode> table{
            core::route(QStringLiteral("/login"), label("login")),
            core::route(QStringLiteral("/loading"), label("loading")),
            core::route(QStringLiteral("/unlock"), registered("BiometricUnlockScreen")),
            core::route(QStringLiteral("/change-password"), registered("ChangePasswordScreen")),
            core::route(QStringLiteral("/social-signup"), registered("SocialSignupScreen")),
        };
        for (core::RouteNode& node : extra) table.push_back(std::move(node));
        core::RouterOptions options;
        options.initialLocation = location;
        router = new core::Router(std::move(table), options, window.get());
        layout->addWidget(router);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        settle();
    }
    template <typename T>
    T* page() const {
        return router ? qobject_cast<T*>(router->currentPage()) : nullptr;
    }
    QString location() const { return router ? router->location() : QString(); }
    bool waitForLocation(const QString& where) {
        return waitUntil([&] { return location() == where; });
    }
    // Lets the program go quiet: queued calls, replies and background work done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    QString toastText() const {
        QWidget* toast = currentAppToast();
        auto* text = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    AuthNotifier& auth() { return harness->notifier(); }

    std::unique_ptr<SessionHarness> harness;
    std::unique_ptr<QWidget> window;
    core::Router* router = nullptr;
};

}  // namespace testsupport
