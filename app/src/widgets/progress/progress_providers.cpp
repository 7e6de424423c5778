/*
 * Fetches the progress page's two period-keyed values through the client service: the strength
 * answer as it arrives, and the best lifts worked out of two exercise-detail answers. The lifts go
 * through bothExerciseDetails, which joins the two requests, then parseTopLifts, whose type errors
 * become the provider's failure.
 */
#include "widgets/progress/progress_providers.h"

#include "providers/client_service_provider.h"
#include "services/client_service.h"

#include <exception>

const core::FutureProviderFamily<QJsonObject, QString> strengthProgressProvider(
    [](core::Ref& ref, const QString& period) -> QCoro::Task<QJsonObject> {
        const auto service = ref.read(clientServiceProvider);
        co_return co_await ref.guard(service->getStrengthProgress(period));
    },
    {.autoDispose = true, .name = "strengthProgressProvider"});

QCoro::Task<QList<QJsonObject>> bothExerciseDetails(std::shared_ptr<ClientService> service, QString period) {
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first co_await.
    QCoro::Task<QJsonObject> upper = service->getExerciseDetails(QStringLiteral("upper_body"), period);
    QCoro::Task<QJsonObject> lower = service->getExerciseDetails(QStringLiteral("lower_body"), period);
    std::exception_ptr error;
    QList<QJsonObject> replies;
    try {
        replies.append(co_await std::move(upper));
    } catch (...) {
        // The error is held, not thrown at once, so the second task is still awaited to its end.
        // When both fail, the first error is the one rethrown.
        error = std::current_exception();
    }
    try {
        replies.append(co_await std::move(lower));
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    if (error) std::rethrow_exception(error);
    co_return QList<QJsonObject>(replies);
}

const core::FutureProviderFamily<QList<TopLift>, QString> topLiftsProvider(
    [](core::Ref& ref, const QString& period) -> QCoro::Task<QList<TopLift>> {
        const auto service = ref.read(clientServiceProvider);
        QCoro::Task<QList<QJsonObject>> both = bothExerciseDetails(service, period);
        const QList<QJsonObject> replies = co_await ref.guard(std::move(both));
        co_return parseTopLifts(replies);
    },
    {.autoDispose = true, .name = "topLiftsProvider"});
