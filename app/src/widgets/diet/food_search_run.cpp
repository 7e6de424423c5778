/*
 * Runs the food search behind a text field: setQuery() stores the text and restarts a single-shot
 * timer, whose timeout starts run() as a detached coroutine. run() calls back when loading begins
 * and again with the answer, or just once when the text is too short.
 */
#include "widgets/diet/food_search_run.h"

#include "core/clock.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"

FoodSearchRun::FoodSearchRun(core::ProviderContainer& container, qint64 pauseMs, std::function<void()> onChange, QObject* owner)
    : QObject(owner), m_container(container), m_onChange(std::move(onChange)), m_alive(std::make_shared<bool>(true)),
      m_pauseMs(pauseMs) {
    m_timer = core::Clock::instance().createTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { platform::runDetached(run()); });
}

FoodSearchRun::~FoodSearchRun() { *m_alive = false; }

void FoodSearchRun::setQuery(const QString& text) {
    m_query = text;
    m_timer->stop();
    m_timer->start(m_pauseMs);
}

QCoro::Task<void> FoodSearchRun::run() {
    // A run started by hand cancels the waiting pause, so the same text is not searched a second
    // time.
    m_timer->stop();
    const QString q = m_query.trimmed();
    const std::function<void()> changed = m_onChange;
    if (q.size() < 2) {
        m_results.clear();
        m_message.reset();
        m_loading = false;
        if (changed) changed();
        co_return;
    }
    m_loading = true;
    m_message.reset();
    m_failed = false;
    if (changed) changed();
    // The coroutine holds its own share of the flag and can read it after the destructor has set
    // it to false; past the wait, members may be touched only once this test has passed.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const std::optional<QString> failureText = m_failureText;
    try {
        const food_search::SearchOutcome found = co_await food_search::searchFoodsReporting(q, *service);
        if (!*alive) co_return;
        m_results = found.foods;
        if (found.backendFailed && failureText) {
            m_failed = true;
            m_message = *failureText;
        } else if (found.foods.isEmpty()) {
            m_message = AppLang::t(QStringLiteral("Nessun risultato per \"{q}\"")).replace(QStringLiteral("{q}"), q);
        }
    } catch (...) {
        if (!*alive) co_return;
        m_failed = true;
        m_message = failureText.value_or(AppLang::t(QStringLiteral("Errore di connessione")));
    }
    m_loading = false;
    if (changed) changed();
}
