/*
 * Builds both agendas with one coroutine template: each family passes its range and a pointer to
 * the service method to call, and they differ only in that method. The last constant enrols both
 * with the account reset while the program loads.
 */
#include "providers/pro_calendar_providers.h"

#include "providers/account_reset.h"
#include "providers/api_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/pro_calendar_service.h"

const core::Provider<std::shared_ptr<ProCalendarService>> proCalendarServiceProvider(
    serviceOnApiClient<ProCalendarService>,
    {.name = "proCalendarServiceProvider"});

namespace pro_calendar_providers_detail {

// The range is taken by value because the coroutine can outlive the lambda that started it.
template <class Call>
QCoro::Task<QJsonObject> agendaOf(core::Ref ref, DateRange range, Call call) {
    const std::shared_ptr<ProCalendarService> service = ref.read(proCalendarServiceProvider);
    // For the own agenda this amounts to service->getMyAgenda(range). The local shared pointer
    // keeps the service alive until the reply is in.
    QCoro::Task<QJsonObject> fetch = ((*service).*call)(range);
    QJsonObject agenda = co_await ref.guard(std::move(fetch));
    co_return agenda;
}

}  // namespace pro_calendar_providers_detail

const core::FutureProviderFamily<QJsonObject, DateRange> proAgendaProvider(
    [](core::Ref& ref, const DateRange& range) {
        return pro_calendar_providers_detail::agendaOf(ref, range, &ProCalendarService::getMyAgenda);
    },
    {.autoDispose = true, .name = "proAgendaProvider"});

const core::FutureProviderFamily<QJsonObject, DateRange> teamCalendarProvider(
    [](core::Ref& ref, const DateRange& range) {
        return pro_calendar_providers_detail::agendaOf(ref, range, &ProCalendarService::getTeamCalendar);
    },
    {.autoDispose = true, .name = "teamCalendarProvider"});

namespace pro_calendar_providers_detail {
// Stays below both families, so they are constructed before they are registered.
const bool registered = (AccountReset::registerDataFamily(proAgendaProvider),
                         AccountReset::registerDataFamily(teamCalendarProvider), true);
}  // namespace pro_calendar_providers_detail
