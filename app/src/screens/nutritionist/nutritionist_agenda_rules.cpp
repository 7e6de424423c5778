/*
 * Turns raw appointment maps into what the agenda draws: a date range, coloured pills with an hour
 * span, four figures and a title. visibleRange() gives the period, visibleAppointments() filters
 * by it, and placeWeek() and kpiCells() work on the filtered list. Fields are read leniently, so a
 * missing or mistyped value gets a default or leaves out a row instead of failing. Money stays in
 * whole cents until it is formatted, and the functions keep no state between calls.
 */
#include "screens/nutritionist/nutritionist_agenda_rules.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "core/json.h"
#include "utils/money.h"
#include "widgets/calendar/agenda_common.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace nutri_agenda {

namespace {

// Used both for completed pills and for the "Completate" figure, so the two match.
const QColor kNutriGreen = QColor::fromRgb(0x22, 0xC5, 0x5E);
const QColor kNutriYellow = QColor::fromRgb(0xFA, 0xCC, 0x15);
const QColor kNutriBlue = QColor::fromRgb(0x60, 0xA5, 0xFA);
constexpr int kLastMinute = 24 * 60 - 1;
// The shortest pill the week grid shows.
constexpr int kShortestMinutes = 15;

// Lets ids and other fields arrive as text or as numbers: 42 becomes "42". Fifteen significant
// digits write whole numbers of up to 15 digits without an exponent. Null, booleans and missing
// values give an empty text.
QString nutriText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// "HH:MM" split at ":": a part that does not read counts as 0, no minutes part
// as 0; kept within the day whatever the hour says: a start before it at
// 00:00, one past it at 23:45.
int nutriStartMinute(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // 64 bits keep a huge hour from overflowing when multiplied by 60. "9:5" gives 545, "ab:30"
    // gives 30, and a seconds part, as in "09:30:00", is ignored.
    const qint64 h = parts.value(0).trimmed().toInt();
    const qint64 m = parts.size() > 1 ? parts.at(1).trimmed().toInt() : 0;
    const qint64 minute = h * 60 + m;
    // A start past the day's end is placed at its last quarter, so the pill the
    // figures count still shows on the grid.
    if (minute > kLastMinute) return kLastMinute - kShortestMinutes + 1;
    // A negative hour ends up at midnight: "-1:30" gives -60 + 30 = -30, hence 0.
    return int(std::max<qint64>(minute, 0));
}

}  // namespace

std::pair<QDate, QDate> visibleRange(CalendarView view, const QDate& anchor) {
    if (view == CalendarView::week) {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Wednesday 4 March 2026 moves by 1
        // - 3 = -2 days to Monday the 2nd.
        const QDate monday = anchor.addDays(1 - anchor.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    const QDate first(anchor.year(), anchor.month(), 1);
    const QDate monday = first.addDays(1 - first.dayOfWeek());
    // 41 days on makes 42 with both ends, whatever the month's length. 1 March 2026 is a Sunday,
    // so that grid runs from 23 February to 5 April.
    return {monday, monday.addDays(41)};
}

QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QList<QJsonObject> visibleAppointments(const QList<QJsonObject>& all, const std::pair<QDate, QDate>& range) {
    // "yyyy-MM-dd" sorts as text in calendar order, so no dates need parsing here. Both ends are
    // included, and a missing date reads as empty, sorts before `from` and is dropped.
    const QString from = dateText(range.first), to = dateText(range.second);
    QList<QJsonObject> out;
    for (const QJsonObject& a : all) {
        if (nutriText(a.value(QLatin1String("status"))) == QLatin1String("canceled")) continue;
        const QString date = nutriText(a.value(QLatin1String("date")));
        if (date < from || date > to) continue;
        out.append(a);
    }
    return out;
}

QColor appointmentColor(const QJsonObject& appointment) {
    return nutriText(appointment.value(QLatin1String("status"))) == QLatin1String("completed") ? kNutriGreen : AppColors::primary();
}

qint64 priceCents(const QJsonObject& appointment) {
    const QJsonValue v = appointment.value(QLatin1String("price"));
    // A price sent as text counts as 0, like one that can't be converted to cents.
    if (!v.isDouble()) return 0;
    return money::centsFromEuros(v.toDouble()).value_or(0);
}

// None and 0 differ: an "amount_paid" of 0 is a real charge of nothing. For a price of 50,
// paidCents() gives 4000 for 40 paid, 0 for 0 paid, and 5000 when the amount is missing.
std::optional<qint64> chargedCents(const QJsonObject& appointment) {
    if (nutriText(appointment.value(QLatin1String("payment_status"))) != QLatin1String("paid")) return std::nullopt;
    const QJsonValue v = appointment.value(QLatin1String("amount_paid"));
    if (!v.isDouble()) return std::nullopt;
    const std::optional<qint64> cents = money::centsFromEuros(v.toDouble());
    if (!cents || *cents < 0) return std::nullopt;
    return cents;
}

qint64 paidCents(const QJsonObject& appointment) { return chargedCents(appointment).value_or(priceCents(appointment)); }

WeekPlacement placeWeek(const QList<QJsonObject>& visible) {
    WeekPlacement out;
    // Starting from the opposite extremes lets the first placed event set both values.
    int minStartHour = 24, maxEndHour = 0;
    for (const QJsonObject& a : visible) {
        const QDate day = QDate::fromString(nutriText(a.value(QLatin1String("date"))), QStringLiteral("yyyy-MM-dd"));
        const QString start = nutriText(a.value(QLatin1String("start_time")));
        if (!day.isValid() || start.isEmpty()) continue;
        CalendarPlacedEvent e;
        e.id = nutriText(a.value(QLatin1String("id")));
        e.date = day;
        const QJsonValue name = a.value(QLatin1String("client_name"));
        e.title = name.isString() ? name.toString() : QStringLiteral("Consulenza");
        e.color = appointmentColor(a);
        e.data = a;
        e.startMinute = nutriStartMinute(start);
        const QJsonValue duration = a.value(QLatin1String("duration"));
        // A duration longer than a day ends the day all the same.
        const int minutes = duration.isDouble() ? json::clampToInt(duration.toDouble(), 0, 24 * 60) : 60;
        // Negative durations were clamped to 0, and anything short is drawn as 15 minutes: 10:00
        // with 5 minutes spans 600 to 615.
        const int end = std::max(e.startMinute + minutes, e.startMinute + kShortestMinutes);
        // A pill stays within its own day: 23:30 plus 60 minutes would end at 1470 and is cut to
        // 1439.
        e.endMinute = std::min(end, kLastMinute);
        const qint64 cents = priceCents(a);
        // The pill shows an amount only while payment is pending, rounded to whole euros with
        // halves going up: 4750 cents become 48.
        if (nutriText(a.value(QLatin1String("payment_status"))) == QLatin1String("pending") && cents > 0)
            e.subtitle = number_text::wholePrice((cents + 50) / 100);
        minStartHour = std::min(minStartHour, e.startMinute / 60);
        // Adding 59 rounds up to the next full hour: 17:30 (1050) gives 18, 17:00 (1020) stays 17,
        // and 23:59 gives 24.
        maxEndHour = std::max(maxEndHour, (e.endMinute + 59) / 60);
        out.events.append(e);
    }
    if (!out.events.isEmpty()) {
        // Within the day, as every agenda grid's rows are (agendaHourRange).
        out.firstHour = std::clamp(std::min(8, minStartHour), 0, 23);
        // The lower limit of firstHour + 1 leaves at least one row, and as firstHour is at most 23
        // it never exceeds 24. Events from 07:30 to 21:15 give a grid from 7 to 22.
        out.lastHour = std::clamp(std::max(20, maxEndHour), out.firstHour + 1, 24);
    }
    return out;
}

QString euroText(qint64 cents) {
    return number_text::price(cents);
}

// Status and payment are counted independently, so an appointment with some other status is
// missing from "Consulenze" while its money is still summed. Pending money uses the price, paid
// money the amount charged. Cancelled rows are expected to have been filtered out beforehand.
QList<CalendarKpiCell> kpiCells(const QList<QJsonObject>& visible) {
    int scheduled = 0, completed = 0;
    qint64 pending = 0, paid = 0;
    for (const QJsonObject& a : visible) {
        const QString status = nutriText(a.value(QLatin1String("status")));
        if (status == QLatin1String("scheduled")) ++scheduled;
        if (status == QLatin1String("completed")) ++completed;
        const QString payment = nutriText(a.value(QLatin1String("payment_status")));
        if (payment == QLatin1String("pending")) pending += priceCents(a);
        if (payment == QLatin1String("paid")) paid += paidCents(a);
    }
    return {{QStringLiteral("Consulenze"), std::nullopt, QString::number(scheduled + completed), AppColors::primary()},
            {QStringLiteral("Completate"), std::nullopt, QString::number(completed), kNutriGreen},
            {QStringLiteral("Da incassare"), QStringLiteral("Da incass."), euroText(pending), kNutriYellow},
            {QStringLiteral("Incassato"), std::nullopt, euroText(paid), kNutriBlue}};
}

QString rangeLabel(CalendarView view, const QDate& anchor) {
    // Uses the anchor and not visibleRange(), whose grid for March 2026 already starts in
    // February.
    if (view == CalendarView::month) return agendaMonthsFull().value(anchor.month() - 1) + QLatin1Char(' ') + QString::number(anchor.year());
    const auto [from, to] = visibleRange(view, anchor);
    const QStringList months = agendaMonthsShort();
    const QString dash = QStringLiteral(" – ");
    if (from.month() == to.month())
        return QString::number(from.day()) + dash + QString::number(to.day()) + QLatin1Char(' ') + months.value(to.month() - 1) +
               QLatin1Char(' ') + QString::number(to.year());
    // Only Sunday's year is written, so the week from 29 December 2025 to 4 January 2026 carries
    // 2026.
    return QString::number(from.day()) + QLatin1Char(' ') + months.value(from.month() - 1) + dash + QString::number(to.day()) +
           QLatin1Char(' ') + months.value(to.month() - 1) + QLatin1Char(' ') + QString::number(to.year());
}

QDate shifted(CalendarView view, const QDate& anchor, int step) {
    if (view == CalendarView::week) return anchor.addDays(7 * step);
    // Counting from the 1st avoids short months: addMonths(1) on 31 January would land on 28
    // February, and the next step on 28 March.
    return QDate(anchor.year(), anchor.month(), 1).addMonths(step);
}

}  // namespace nutri_agenda
