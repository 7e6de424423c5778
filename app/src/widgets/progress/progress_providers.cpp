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

const core::FutureProviderFamily<QList<TopLift>, QString> topLiftsProvider(
    [](core::Ref& ref, const QString& period) -> QCoro::Task<QList<TopLift>> {
        const auto service = ref.read(clientServiceProvider);
        // Both requests are on the wire before the first answer is awaited.
        QCoro::Task<QJsonObject> upper = service->getExerciseDetails(QStringLiteral("upper_body"), period);
        QCoro::Task<QJsonObject> lower = service->getExerciseDetails(QStringLiteral("lower_body"), period);
        std::exception_ptr error;
        QList<QJsonObject> replies;
        try {
            replies.append(co_await std::move(upper));
        } catch (...) {
            error = std::current_exception();
        }
        try {
            replies.append(co_await std::move(lower));
        } catch (...) {
            if (!error) error = std::current_exception();
        }
        ref.ensureMounted();
        if (error) std::rethrow_exception(error);
        co_return parseTopLifts(replies);
    },
    {.autoDispose = true, .name = "topLiftsProvider"});
