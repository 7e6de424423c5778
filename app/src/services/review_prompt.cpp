/*
 * Keeps a persistent count of finished workouts and requests a store review when that count lands
 * on a threshold. onWorkoutCompleted hands the current preferences and service to countAndAsk,
 * which stores the raised count, checks it against the thresholds and the list of counts already
 * asked at, and only then talks to the service. The list is written after the request has
 * returned, so a request that throws leaves no entry.
 */
#include "services/review_prompt.h"

#include "core/http_types.h"

#include "core/log.h"
#include "core/prefs.h"
#include "platform/review_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>

const QString ReviewPrompt::kCountKey = QStringLiteral("review_workout_count");
const QString ReviewPrompt::kShownAtKey = QStringLiteral("review_shown_at_counts");

namespace {

QStringList readShownAt(const core::Prefs& prefs) {
    QStringList out;
    const QString raw = prefs.getString(ReviewPrompt::kShownAtKey).value_or(QString());
    // Text that is empty or no JSON array yields an empty list here, so it reads as no request
    // made so far.
    const QJsonArray list = QJsonDocument::fromJson(raw.toUtf8()).array();
    for (const QJsonValue& v : list) {
        if (v.isString()) out << v.toString();
    }
    return out;
}

void writeShownAt(core::Prefs& prefs, const QStringList& counts) {
    prefs.setString(ReviewPrompt::kShownAtKey,
                    QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(counts)).toJson(QJsonDocument::Compact)));
}

bool isThreshold(qint64 count) {
    return std::find(std::begin(ReviewPrompt::kThresholds), std::end(ReviewPrompt::kThresholds), count) !=
           std::end(ReviewPrompt::kThresholds);
}

}  // namespace

ReviewPrompt& ReviewPrompt::instance() {
    // Both objects are allocated once and never deleted, which keeps the default m_prefs pointer
    // valid until the process ends.
    static core::Prefs* prefs = new core::Prefs();
    static ReviewPrompt* prompt = new ReviewPrompt(*prefs, std::make_shared<platform::DefaultReviewService>());
    return *prompt;
}

ReviewPrompt::ReviewPrompt(core::Prefs& prefs, std::shared_ptr<platform::ReviewService> service)
    : m_prefs(&prefs), m_service(std::move(service)) {}

void ReviewPrompt::configure(core::Prefs& prefs, std::shared_ptr<platform::ReviewService> service) {
    m_prefs = &prefs;
    m_service = std::move(service);
}

QStringList ReviewPrompt::shownAtCounts() const { return readShownAt(*m_prefs); }

QCoro::Task<void> ReviewPrompt::onWorkoutCompleted() {
    // The prompt may be configured again while a request waits: this run
    // keeps the preferences and service it started with.
    std::exception_ptr error;
    try {
        co_await countAndAsk(m_prefs, m_service);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) core::logLine(QStringLiteral("[ReviewPrompt] Failed: ") + http::errorTextForLog(error));
}

QCoro::Task<void> ReviewPrompt::countAndAsk(core::Prefs* prefs, std::shared_ptr<platform::ReviewService> service) {
    const qint64 count = prefs->getInt(kCountKey).value_or(0) + 1;
    // Stored before the first co_await, so a workout that finishes while the request waits counts
    // on from this number.
    prefs->setInt(kCountKey, count);
    if (!isThreshold(count)) co_return;
    const QString countText = QString::number(count);
    QStringList shown = readShownAt(*prefs);
    if (shown.contains(countText)) co_return;
    if (!service) co_return;
    const bool available = co_await service->isAvailable();
    if (!available) co_return;
    co_await service->requestReview();
    // Read again because another run may have extended the list during the two waits; writing the
    // earlier copy back would drop its entry.
    shown = readShownAt(*prefs);
    if (!shown.contains(countText)) shown << countText;
    writeShownAt(*prefs, shown);
    core::logLine(QStringLiteral("[ReviewPrompt] Shown after ") + countText + QStringLiteral(" workouts"));
}
