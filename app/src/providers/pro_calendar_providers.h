#pragma once
// The professional calendar service and the two agendas the agenda screens
// watch: the own agenda and the gym's team calendar, one member per date
// range. A member sends its one request when first watched, holds the reply
// (or the failure) while it is watched and goes when the last watcher does;
// watching the range again later asks again. The account-change reset
// invalidates both families, so an agenda on screen never shows another
// account's or another gym's appointments.

#include <QJsonObject>
#include <memory>

#include "core/provider.h"
#include "models/date_range.h"

class ProCalendarService;

// Built on the REST client read once (not watched).
extern const core::Provider<std::shared_ptr<ProCalendarService>> proCalendarServiceProvider;

extern const core::FutureProviderFamily<QJsonObject, DateRange> proAgendaProvider;
extern const core::FutureProviderFamily<QJsonObject, DateRange> teamCalendarProvider;
