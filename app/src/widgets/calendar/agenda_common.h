#pragma once
// The helpers every agenda shares: colours and labels by entry kind, time
// and date texts, the weekday and month names, placed events from agenda
// entry maps, the course type labels and the link that adds an entry to
// Google Calendar.

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Names by the current language (Monday first; months January first).
QStringList agendaWeekdaysFull();
QStringList agendaWeekdaysShort();
QStringList agendaMonthsShort();
QStringList agendaMonthsFull();

// The fixed Italian weekday labels of the grids' headers ("LUN" … "DOM")
// and of the edit ghost ("Lun" … "Dom"), shown in every language.
const QStringList& agendaGridWeekdayCaps();
const QStringList& agendaGridWeekdayShort();

// The colour of an agenda entry by its "kind": "pt" blue, "nutrition" green,
// "lesson" its course type's colour, "busy" violet (grey when private),
// anything else amber.
QColor agendaKindColor(const QJsonObject& entry);
// The translated label of a kind ("Allenamento 1-on-1", "Corso" …).
QString agendaKindLabel(const QString& kind);
// "Martedì 4 Mar": full weekday, day without padding, short month.
QString agendaDayLabel(const QDate& date);
// Minutes as "HH:MM", clamped to 0..1440 (1440 gives 24:00).
QString agendaHhmm(int minutes);
// "HH:MM" (or "H", "H:xx") as minutes: hours × 60 plus the minutes when they
// read; no clamping (7:75 gives 495); missing or unreadable gives 0.
int agendaMinutes(const std::optional<QString>& text);
// "4/3/2025": day, month and year without padding.
QString agendaShortDate(const QDate& date);
// A placed event from an agenda entry map ("date", "start_time",
// "end_time", "id", "title", "subtitle"): the end at least 15 minutes after
// the start and at most 1440 (an entry starting after 23:45 ends at 1440),
// the title `label` when given, the colour `color` when given, else the
// kind's; the map is the event's data. An unreadable "date" gives an invalid
// date (the event is then drawn nowhere).
CalendarPlacedEvent agendaPlacedEvent(const QJsonObject& entry, const std::optional<QColor>& color = std::nullopt,
                                      const std::optional<QString>& label = std::nullopt);

// The course type labels of the kit ("hiit" → "HIIT" …), not translated;
// a type not in the table shows itself.
QString courseTypeLabel(const QString& type);

// The Google Calendar page that adds the entry: https://<host>/calendar/render
// with "action" TEMPLATE, "text", "dates" (local wall-clock times) and
// "details" when the entry has a subtitle; every value percent-encoded.
QUrl googleCalendarEventUrl(const QJsonObject& entry);
// Opens that page in the browser; false when the system did not.
bool openGoogleCalendarEvent(const QJsonObject& entry);
