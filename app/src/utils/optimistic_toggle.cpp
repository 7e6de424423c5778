/*
 * Runs one coroutine per busy key that keeps sending until the backend holds the wanted value or a
 * request fails. The first tap creates the item and owns the loop; later taps find the item in the
 * shared map, flip its wanted value and return. The map lives behind a shared pointer that each
 * running coroutine also holds, so it can outlast the owner, and its alive flag tells the
 * coroutine to stop without calling hooks.
 */
#include "utils/optimistic_toggle.h"

#include "l10n/app_lang.h"
#include "utils/api_error_text.h"

#include <QVariantMap>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace optimistic {

struct OptimisticToggles::Item {
    bool first = false;     // the value before the first tap
    int firstCount = 0;     // the count shown with it
    bool confirmed = false; // the last value the backend took (first: the value before the first tap)
    bool wanted = false;
    ToggleHooks hooks;

    // Computed from the first tap's state, so repeated flips cannot drift. Starting off with 10,
    // on gives 11 and off gives 10 again; starting on with 10, off gives 9. The clamp keeps a
    // start of on with 0 from showing -1.
    int countFor(bool on) const {
        const qint64 count = qint64(firstCount) + (on ? 1 : 0) - (first ? 1 : 0);
        return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
    }
};

struct OptimisticToggles::Items {
    bool alive = true;
    QHash<QString, std::shared_ptr<Item>> busy;
};

OptimisticToggles::OptimisticToggles() : m_items(std::make_shared<Items>()) {}

// Clearing the map does not free an item whose request is running, since its coroutine holds a
// pointer of its own. That coroutine sees alive as false when it resumes.
OptimisticToggles::~OptimisticToggles() {
    m_items->alive = false;
    m_items->busy.clear();
}

void OptimisticToggles::clear() {
    // The old map is marked dead before a new one takes its place: coroutines still waiting keep
    // the old one and cannot touch an item started later under the same key.
    m_items->alive = false;
    m_items->busy.clear();
    m_items = std::make_shared<Items>();
}

bool OptimisticToggles::busy(const QString& key) const { return m_items->busy.contains(key); }

std::optional<bool> OptimisticToggles::wanted(const QString& key) const {
    const auto it = m_items->busy.constFind(key);
    if (it == m_items->busy.cend()) return std::nullopt;
    return (*it)->wanted;
}

QSet<QString> OptimisticToggles::busyKeys() const {
    QSet<QString> keys;
    for (auto it = m_items->busy.cbegin(); it != m_items->busy.cend(); ++it) keys.insert(it.key());
    return keys;
}

// The parameters are taken by value because they must survive the suspension; key is needed again
// after the last answer.
QCoro::Task<TapOutcome> OptimisticToggles::tap(QString key, Shown shown, ToggleHooks hooks) {
    // After a co_await only this local pointer is used, never a member, as the object may be gone
    // by then.
    const std::shared_ptr<Items> items = m_items;
    if (const auto it = items->busy.constFind(key); it != items->busy.cend()) {
        const std::shared_ptr<Item> item = *it;
        item->wanted = !item->wanted;
        item->hooks = std::move(hooks);
        if (item->hooks.show) item->hooks.show(item->wanted, item->countFor(item->wanted));
        co_return TapOutcome{true, true, item->wanted, {}};
    }
    auto item = std::make_shared<Item>();
    item->first = shown.on;
    item->firstCount = shown.count < 0 ? 0 : shown.count;
    item->confirmed = shown.on;
    item->wanted = !shown.on;
    item->hooks = std::move(hooks);
    items->busy.insert(key, item);
    if (item->hooks.show) item->hooks.show(item->wanted, item->countFor(item->wanted));

    std::exception_ptr failure;
    // If the item is switched off while "on" is being sent, confirmed becomes true, wanted is
    // false, and a second request follows. If it is flipped twice meanwhile, both are true and the
    // loop ends with no further request.
    while (item->wanted != item->confirmed) {
        const bool sending = item->wanted;
        // A copy: a tap while the request runs replaces the hooks.
        const std::function<QCoro::Task<void>(bool)> send = item->hooks.send;
        try {
            // A missing request takes the same path as a failed one, so the value shown is rolled
            // back.
            if (!send) throw std::logic_error("optimistic toggle without a request");
            co_await send(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before any use of the map or hooks, because what the hooks paint may no longer
        // exist.
        if (!items->alive) co_return TapOutcome{false, !failure, sending, failure};
        if (failure) break;
        item->confirmed = sending;
    }
    // Removed before the hooks run, so a tap made from inside one starts a new item instead of
    // joining this finished one.
    items->busy.remove(key);
    if (!failure) co_return TapOutcome{false, true, item->confirmed, {}};
    if (item->hooks.show) item->hooks.show(item->confirmed, item->countFor(item->confirmed));
    if (item->hooks.refused) item->hooks.refused(failure);
    co_return TapOutcome{false, false, item->confirmed, failure};
}

QString refusalText(std::exception_ptr error) {
    const std::optional<QString> detail = apiErrorDetail(error);
    // A blank reason counts as none, so the text never ends in an empty explanation.
    if (detail && !detail->trimmed().isEmpty())
        return AppLang::tArgs(QStringLiteral("Modifica non salvata: {motivo}"), {{QStringLiteral("motivo"), AppLang::tServer(detail->trimmed())}});
    return AppLang::t(QStringLiteral("Modifica non salvata. Riprova."));
}

}  // namespace optimistic
