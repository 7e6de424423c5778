#pragma once
// The progress page's own sources, by period word ("week", "month",
// "quarter", "year"; sent as the "period" query value). Neither keeps a
// copy: a period's value is dropped as soon as no view watches it, so
// watching it again fetches again. The weight history and the profile are
// the client data providers (providers/client_data_providers.h).

#include "core/provider.h"
#include "widgets/progress/progress_stats.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

class ClientService;

// The upper- and the lower-body exercise details of a period, in that
// order: both requests are on the wire before the first answer is awaited;
// a failure of either fails the whole.
QCoro::Task<QList<QJsonObject>> bothExerciseDetails(std::shared_ptr<ClientService> service, QString period);

// GET "/api/client/strength-progress?period=…".
extern const core::FutureProviderFamily<QJsonObject, QString> strengthProgressProvider;
// The six heaviest best lifts of the period: the upper- and the lower-body
// exercise details, asked for together; a failure of either is the
// provider's failure.
extern const core::FutureProviderFamily<QList<TopLift>, QString> topLiftsProvider;
