/*
 * Shows a loader while a pending gym switch runs, then sends the router on from "/loading". The
 * first show event queues the work for the next event loop turn, and later shows do nothing. The
 * page can be destroyed while the switch is awaited, so the coroutine holds it through a QPointer
 * and checks it again afterwards.
 */
#include "screens/loading_splash_screen.h"

#include "core/router.h"
#include "providers/gym_providers.h"
#include "screens/page_registry.h"
#include "widgets/app_loader.h"
#include "widgets/app_toast.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

LoadingSplashScreen::LoadingSplashScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("loadingSplash"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new AppLoader(this, 64), 0, Qt::AlignCenter);
}

void LoadingSplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_dispatched) return;
    m_dispatched = true;
    // After this turn: not from inside the router's own change of pages.
    QTimer::singleShot(0, this, [this] { dispatch(); });
}

void LoadingSplashScreen::dispatch() {
    // The page is passed as a parameter because parameters are copied into the coroutine frame,
    // while captures would die with this temporary lambda.
    [](QPointer<LoadingSplashScreen> self) -> QCoro::Task<void> {
        if (!self) co_return;
        const GymSwitchOutcome outcome = co_await runPendingGymSwitch(self->m_container);
        // Shown before the check on the page, so the outcome is reported even if the page is gone.
        if (outcome.attempted && !outcome.message.isEmpty()) showAppToastGlobal(outcome.message, !outcome.switched);
        if (!self) co_return;
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
            if (auto* router = qobject_cast<core::Router*>(w)) {
                // A replayed push tap may have left this page already.
                if (router->location() == QLatin1String("/loading")) router->go(QStringLiteral("/"));
                co_return;
            }
        }
    }(QPointer<LoadingSplashScreen>(this));
}

namespace {

const bool splashRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("LoadingSplashScreen"),
                               [](const PageArgs& args) -> QWidget* { return new LoadingSplashScreen(args.container); });
    return true;
}();

}  // namespace
