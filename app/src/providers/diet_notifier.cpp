/*
 * Shows a logged or removed meal in the diet totals at once, then sends it to the backend and
 * keeps or rolls back the change by the outcome. Each call is raced against a deadline, so a
 * silent backend ends as a failure. A logged meal whose outcome stays unknown leaves its
 * idempotency key behind for an identical retry. While a change runs, rebuilds keep the shown
 * state; after a success the profile and the diet logs are fetched again.
 */
#include "providers/diet_notifier.h"

#include <QJsonObject>
#include <QPointer>
#include <cmath>
#include <coroutine>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/swr.h"
#include "services/client_service.h"
#include "utils/idempotency_key.h"

namespace diet_notifier_detail {

// A call given up because the backend stayed silent.
class DietCallTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The outcome of a call raced against a deadline: whichever settles first wins.
struct Race {
    std::optional<QJsonObject> value;
    std::exception_ptr error;
    bool settled = false;
    std::coroutine_handle<> waiter;

    // Call it only after value or error is stored, because resume() may run the waiting coroutine
    // before it returns. The handle is taken out first, so it is resumed at most once; with no
    // waiter yet, only the flag is left for await_ready.
    void settle() {
        settled = true;
        if (std::coroutine_handle<> h = std::exchange(waiter, {})) h.resume();
    }
};

struct RaceAwaiter {
    std::shared_ptr<Race> race;
    // A race settled before the await does not suspend; otherwise nothing would be left to resume
    // the waiter.
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> h) noexcept { race->waiter = h; }
    QJsonObject await_resume() const {
        if (race->error) std::rethrow_exception(race->error);
        return *race->value;
    }
};

// Runs on by itself; a result after the deadline is dropped.
QCoro::Task<void> driveCall(std::shared_ptr<Race> race, QCoro::Task<QJsonObject> call) {
    try {
        QJsonObject reply = co_await std::move(call);
        // The deadline came first and the waiter already has its error, so a late reply, like a
        // late failure below, must not settle the race again.
        if (race->settled) co_return;
        race->value = std::move(reply);
    } catch (...) {
        if (race->settled) co_return;
        race->error = std::current_exception();
    }
    race->settle();
}

// The call's reply, or DietCallTimeout when it has not completed within ms on
// `clock`. The abandoned request is not cancelled; its late answer is ignored.
QCoro::Task<QJsonObject> within(core::Clock& clock, QObject* context, qint64 ms, QCoro::Task<QJsonObject> call) {
    // The timer, the driver and the awaiter share ownership, so the race lives until the last of
    // them is done with it.
    auto race = std::make_shared<Race>();
    clock.singleShot(ms, context, [race, ms] {
        if (race->settled) return;
        // Whole seconds only: 2500 ms reads as "2 s".
        race->error = std::make_exception_ptr(
            DietCallTimeout("TimeoutException after " + std::to_string(ms / 1000) + " s: no answer from the backend"));
        race->settle();
    });
    // The returned task can be dropped because a QCoro coroutine starts at once and runs on
    // without it. It may even settle the race before the next line.
    driveCall(race, std::move(call));
    RaceAwaiter awaiter{race};
    QJsonObject reply = co_await awaiter;
    co_return reply;
}

// A failure after which the backend may still have saved the change.
bool outcomeUnknown(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DietCallTimeout&) {
        return true;
    } catch (const http::HttpError& e) {
        // An error with a status, say 422, means the backend answered, so the outcome counts as
        // known. Without one, the request may have arrived and only the answer been lost.
        return !e.statusCode().has_value();
    } catch (...) {
    }
    return false;
}

// Two meals are the same retry only when all fields match. The prefix keeps a missing source apart
// from an empty one: missing gives "0", empty gives "1", and a source "0" gives "10".
QString mealIdentity(const QString& name, const QString& mealType, int calories, int protein, int carbs, int fat,
                     const std::optional<QString>& source) {
    return QStringList{name,
                       mealType,
                       QString::number(calories),
                       QString::number(protein),
                       QString::number(carbs),
                       QString::number(fat),
                       source ? QStringLiteral("1") + *source : QStringLiteral("0")}
        .join(QChar(0x1f));
}

QJsonObject logMealBody(const QString& name, const QString& mealType, int calories, int protein, int carbs, int fat,
                        const QString& idempotencyKey, const std::optional<QString>& source) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("meal_type"), mealType);
    body.insert(QStringLiteral("cals"), calories);
    body.insert(QStringLiteral("protein"), protein);
    body.insert(QStringLiteral("carbs"), carbs);
    body.insert(QStringLiteral("fat"), fat);
    body.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    if (source) body.insert(QStringLiteral("source"), *source);
    return body;
}

// Adds an empty item as a placeholder to the first entry of that meal type, or a new entry at the
// end when the type is not in the log yet.
DietLog withEntry(const DietLog& log, const QString& mealType) {
    DietLog next = log;  // QList copies: the current state's lists stay as they are
    for (auto& entry : next) {
        if (entry.first != mealType) continue;
        entry.second.append(DietItem{});
        return next;
    }
    next.append({mealType, QList<DietItem>{DietItem{}}});
    return next;
}

MacroValue plus(const MacroValue& m, int amount) { return m.copyWith(m.current + amount); }
// Removing 200 from a current 120 shows 0, not -80.
MacroValue minusFloored(const MacroValue& m, int amount) { return m.copyWith(std::max(0.0, m.current - amount)); }

// Accepts a number or a numeric string and drops the fraction: "41.9" gives 41. A missing id,
// other text or 3000000000, which is above the int range, gives none.
std::optional<int> logIdOf(const QJsonObject& reply) {
    const QJsonValue id = reply.value(QStringLiteral("log_id"));
    std::optional<double> n;
    if (id.isDouble()) n = id.toDouble();
    if (id.isString()) {
        bool ok = false;
        const double d = id.toString().toDouble(&ok);
        if (ok) n = d;
    }
    // An id an int cannot hold is no id (never a wrapped one).
    if (!n || !std::isfinite(*n) || std::trunc(*n) < double(std::numeric_limits<int>::min()) ||
        std::trunc(*n) > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(std::trunc(*n));
}

void logFailure(const char* what, const std::exception_ptr& error) {
    core::logLine(QStringLiteral("[Diet] ") + QLatin1String(what) + QStringLiteral(" failed, rolled back: ") +
                  core::defaultErrorText(error));
}

}  // namespace diet_notifier_detail

using namespace diet_notifier_detail;

core::AsyncValue<DietProgress> DietNotifier::build(core::Ref& ref) {
    // The kept keys belong to one account: another account (or none) forgets them.
    ref.listen(currentUserProvider, [this](const std::optional<User>& previous, const std::optional<User>& next) {
        // Only the ids are compared, so an edit to the same user's data keeps the keys.
        const auto idOf = [](const std::optional<User>& u) { return u ? std::optional<QString>(u->id) : std::nullopt; };
        if (idOf(previous) != idOf(next)) m_unsettledKeys.clear();
    });
    // Watched before the early return below, so a build made during a change still depends on the
    // bundle.
    const core::AsyncValue<ClientProfile> bundle = ref.watch(clientDataProvider);
    // A bundle arriving during a change may predate it and would overwrite the optimistic totals.
    if (m_running) return core::AsyncValue<DietProgress>(state());

    core::AsyncValue<DietProgress> mapped;
    // Mapped before the error and loading checks, so both can still carry the last known totals.
    if (bundle.hasValue()) mapped = core::AsyncValue<DietProgress>::data(bundle.value().dietProgress);
    if (bundle.hasError()) return core::AsyncValue<DietProgress>::error(bundle.error(), mapped);
    if (bundle.isLoading()) return mapped.asLoading();
    return mapped;
}

std::optional<QString> DietNotifier::signedInUserId() const {
    const std::optional<User> user = ref().read(currentUserProvider);
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

// Hands the key out and removes it; the caller must store it again if the retry also ends unknown.
std::optional<QString> DietNotifier::takeUnsettledKey(const QString& identity) {
    const qint64 now = ref().clock().monotonicMs();
    const std::optional<QString> userId = signedInUserId();
    // Keys of another account or past their lifetime are forgotten.
    for (auto it = m_unsettledKeys.begin(); it != m_unsettledKeys.end();) {
        // Age is measured on the monotonic clock, so changing the system time does not matter. A
        // key exactly at the lifetime is already dropped.
        if (it->userId != userId || now - it->keptAtMs >= kUnsettledKeyLifetimeMs)
            it = m_unsettledKeys.erase(it);
        else
            ++it;
    }
    if (!m_unsettledKeys.contains(identity)) return std::nullopt;
    return m_unsettledKeys.take(identity).key;
}

void DietNotifier::afterChange(bool succeeded) {
    // Cleared before the invalidations, because build ignores the fresh bundle while it is set.
    m_running = false;
    if (!succeeded) return;
    ref().invalidate(clientDataProvider);
    ref().invalidate(dietLogForDateProvider);
}

QCoro::Task<std::optional<int>> DietNotifier::logMeal(QString name, QString mealType, int calories, int protein,
                                                      int carbs, int fat, std::optional<QString> source) {
    const core::AsyncValue<DietProgress> previous = state();
    // Without loaded totals there is nothing to add to or roll back to, so no request is sent.
    if (!previous.hasValue()) co_return std::nullopt;
    const DietProgress current = previous.value();

    // A retry of a meal with an unknown outcome keeps that meal's key.
    const QString identity = mealIdentity(name, mealType, calories, protein, carbs, fat, source);
    // The same meal logged again after a timeout reuses its key; changing 300 calories to 310
    // makes another identity and a new key.
    const QString key = takeUnsettledKey(identity).value_or(generateIdempotencyKey());
    // Read before the wait, since the account may change meanwhile. The key is then stored under
    // the account that sent it, and takeUnsettledKey drops it for another.
    const std::optional<QString> userId = signedInUserId();

    const DietProgress optimistic =
        current.copyWith(plus(current.calories, calories), plus(current.protein, protein), plus(current.carbs, carbs),
                         plus(current.fat, fat), withEntry(current.dietLog, mealType));
    const QJsonObject body = logMealBody(name, mealType, calories, protein, carbs, fat, key, source);
    // Service and clock are fetched now, so the request callback need not reach through the
    // notifier for them.
    const auto service = ref().read(clientServiceProvider);
    core::Clock* clock = &ref().clock();
    QPointer<DietNotifier> self(this);
    // The awaited result is just empty on failure; this shared flag carries the kind of failure
    // past the await.
    auto unknown = std::make_shared<bool>(false);

    m_running = true;
    QCoro::Task<std::optional<QJsonObject>> change = runOptimistic(
        [self](core::AsyncValue<DietProgress> s) {
            if (self) self->setState(std::move(s));
        },
        core::AsyncValue<DietProgress>::data(optimistic), previous,
        [service, body, clock, self] { return within(*clock, self.data(), kCallTimeoutMs, service->logMeal(body)); },
        [unknown](std::exception_ptr e) {
            *unknown = outcomeUnknown(e);
            logFailure("logMeal", e);
        });
    const std::optional<QJsonObject> reply = co_await std::move(change);
    // The notifier may have been destroyed during the wait, so no member may be touched before
    // this check.
    if (!self) co_return std::nullopt;

    // The lifetime counts from this failure, so each further unknown outcome renews it.
    if (*unknown) m_unsettledKeys.insert(identity, UnsettledKey{key, userId, ref().clock().monotonicMs()});
    afterChange(reply.has_value());
    if (!reply) co_return std::nullopt;
    // None here means the meal was saved but the reply held no usable id.
    co_return logIdOf(*reply);
}

// Lowers only the totals; the meal's entry in the log is left to the refetch after a success. No
// key is kept, whatever the failure.
QCoro::Task<bool> DietNotifier::removeMeal(qint64 logId, int calories, int protein, int carbs, int fat) {
    const core::AsyncValue<DietProgress> previous = state();
    if (!previous.hasValue()) co_return false;
    const DietProgress current = previous.value();

    const DietProgress optimistic =
        current.copyWith(minusFloored(current.calories, calories), minusFloored(current.protein, protein),
                         minusFloored(current.carbs, carbs), minusFloored(current.fat, fat));
    const auto service = ref().read(clientServiceProvider);
    core::Clock* clock = &ref().clock();
    QPointer<DietNotifier> self(this);

    m_running = true;
    QCoro::Task<std::optional<QJsonObject>> change = runOptimistic(
        [self](core::AsyncValue<DietProgress> s) {
            if (self) self->setState(std::move(s));
        },
        core::AsyncValue<DietProgress>::data(optimistic), previous,
        [service, logId, clock, self] {
            return within(*clock, self.data(), kCallTimeoutMs, service->deleteDietLog(logId));
        },
        [](std::exception_ptr e) { logFailure("removeMeal", e); });
    const std::optional<QJsonObject> reply = co_await std::move(change);
    if (!self) co_return false;

    afterChange(reply.has_value());
    co_return reply.has_value();
}

const core::NotifierProvider<DietNotifier> dietNotifierProvider(core::ProviderOptions{.name = "dietNotifierProvider"});
