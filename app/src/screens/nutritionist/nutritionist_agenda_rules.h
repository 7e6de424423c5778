#pragma once
// What the nutritionist's agenda shows of its consultations: the period of
// the week or month view, the consultations in it, their pills in the week
// grid with the hours the grid needs, the four figures and the period title.
// Plain functions over the appointment maps of "/api/nutritionist/appointments"
// ("id", "client_name", "date", "start_time", "duration", "price", "status",
// "payment_status").

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace nutri_agenda {

// Week: its Monday to Sunday. Month: the six grid weeks from the Monday on
// or before the 1st (42 days). Whole calendar days, so a clock change moves nothing.
std::pair<QDate, QDate> visibleRange(CalendarView view, const QDate& anchor);
// "YYYY-MM-DD".
QString dateText(const QDate& date);
// Not cancelled, with a "date" text within the range (compared as text).
QList<QJsonObject> visibleAppointments(const QList<QJsonObject>& all, const std::pair<QDate, QDate>& range);
// Green when completed, else the accent.
QColor appointmentColor(const QJsonObject& appointment);
// The price in cents (0 when absent or unreadable).
qint64 priceCents(const QJsonObject& appointment);
// What the backend charged for a paid consultation ("amount_paid", e.g. the
// price less an offer), in cents; none when not paid, absent, unreadable or
// below 0.
std::optional<qint64> chargedCents(const QJsonObject& appointment);
// What a paid consultation brought in: the amount charged, else the price.
qint64 paidCents(const QJsonObject& appointment);

struct WeekPlacement {
    QList<CalendarPlacedEvent> events;
    int firstHour = 8;
    int lastHour = 20;
};
// The pills of the week grid: rows with an unreadable date or no start time
// are left out; a start outside the day is kept within 00:00–23:59; the end is
// start + "duration" (60 when absent; a day at most), at least 15 minutes,
// never past 23:59. The grid runs from min(8, first start hour) to max(20,
// last end hour rounded up), within 0 to 24.
WeekPlacement placeWeek(const QList<QJsonObject>& visible);

// "€50", "€47.50": two decimals only when the cents are not whole euros.
QString euroText(qint64 cents);
// "Consulenze", "Completate", "Da incassare", "Incassato" (what was charged).
QList<CalendarKpiCell> kpiCells(const QList<QJsonObject>& visible);

// "Marzo 2026"; "2 – 8 Mar 2026"; "30 Mar – 5 Apr 2026".
QString rangeLabel(CalendarView view, const QDate& anchor);
// A week forward or back; in the month view the 1st of the month step months away.
QDate shifted(CalendarView view, const QDate& anchor, int step);

}  // namespace nutri_agenda
