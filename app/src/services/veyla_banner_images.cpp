/*
 * Asks the backend for banner pictures and keeps their URLs in memory, one per gym and prompt. A
 * call first looks among the finished URLs, then joins a request already running for the same key,
 * and only then posts its own. A clear empties both tables and releases the waiters without a
 * picture.
 */
#include "services/veyla_banner_images.h"

#include "core/json.h"
#include "core/log.h"
#include "core/result_slot.h"
#include "services/api_client.h"

#include <QHash>

namespace {

struct BannerImages {
    QHash<QString, QString> done;                // key -> URL
    QHash<QString, core::ResultSlot> running;   // key -> the request's outcome
    quint64 clears = 0;                          // raised by every clear
};

BannerImages& images() {
    static BannerImages state;
    return state;
}

// The gym is part of the key, so the same prompt in two gyms is kept apart; with no active gym the
// key starts with "|".
QString keyOf(const ApiClient& api, const QString& prompt) {
    return api.activeGymId().value_or(QString()) + QLatin1Char('|') + prompt;
}

QJsonObject promptBody(const QString& prompt) { return QJsonObject{{"prompt", prompt}}; }

}  // namespace

std::optional<QString> veylaBannerCached(const ApiClient& api, const QString& prompt) {
    const auto it = images().done.constFind(keyOf(api, prompt));
    if (it == images().done.constEnd()) return std::nullopt;
    return *it;
}

void clearVeylaBannerImages() {
    ++images().clears;
    images().done.clear();
    // Waiters are released before the table is emptied; otherwise they would depend on the request
    // that is still out.
    for (core::ResultSlot& slot : images().running) slot.complete(std::nullopt);
    images().running.clear();
}

QCoro::Task<std::optional<QString>> generateVeylaBannerImage(ApiClient& api, QString prompt) {
    // Fixed before the first await, so a change of gym meanwhile does not file the answer under
    // the new gym.
    const QString key = keyOf(api, prompt);
    if (const auto cached = veylaBannerCached(api, prompt)) co_return cached;
    if (const auto it = images().running.constFind(key); it != images().running.constEnd()) {
        // The state is held by its own pointer, because the table entry may be removed during the
        // wait and the iterator with it.
        const std::shared_ptr<core::ResultSlot::State> state = it->state();
        const std::optional<QVariant> shared = co_await core::ResultSlot::waitOn(state);
        if (shared && shared->isValid()) co_return shared->toString();
        co_return std::nullopt;
    }
    core::ResultSlot slot;
    const quint64 clearsAtStart = images().clears;
    images().running.insert(key, slot);
    std::optional<QString> url;
    try {
        const QJsonObject body = promptBody(prompt);
        const http::HttpResponse r = co_await api.post(QStringLiteral("/api/coach/generate-banner-image"), body);
        const QString answer = json::textOf(r.data.toObject().value(QLatin1String("image_url")));
        // An empty answer leaves url unset, so it is not cached and a later call asks again.
        if (!answer.isEmpty()) url = answer;
    } catch (...) {
        core::logLine(QStringLiteral("[Veyla] banner picture not generated: ") + http::errorTextForLog(std::current_exception()));
    }
    // The entry is dropped in every case; an answer is kept for its key only
    // when no clear (an account change) came while it was being made.
    const bool stillAsked = images().running.contains(key) && images().running.value(key).state() == slot.state();
    // The state comparison matters after a clear: a newer request may then have its own slot under
    // this key, which must stay.
    if (stillAsked) images().running.remove(key);
    if (url && clearsAtStart == images().clears) images().done.insert(key, *url);
    slot.complete(url ? std::optional<QVariant>(*url) : std::nullopt);
    co_return url;
}
