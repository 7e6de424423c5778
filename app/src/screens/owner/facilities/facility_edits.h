#pragma once
// The rules behind the occupancy calendar's edits, as plain functions: the
// selected hour cells grouped by day and into runs of hours, the closure
// windows of a close or a weekly suspension, the weekly hours with an hour
// cut out or a window added, and the time fields' formatting.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace facility_edits {

// "2025-03-07|9" → (day, hour); none for anything else.
std::optional<std::pair<QDate, int>> _parseCellKey(const QString& key);

// The selected hours by day ("YYYY-MM-DD"), days in the order their first
// key was selected, each day's hours sorted.
QList<std::pair<QString, QList<int>>> _selectionByDay(const QStringList& selection);

// Runs of consecutive hours as (start, end) texts; the last hour 23 ends at "23:59".
QList<std::pair<QString, QString>> _hourRuns(QList<int> hours);

// Close: one window per day and run, "reason" only when not empty.
QJsonArray closeWindows(const QStringList& selection, const QString& reason);

// Suspend: the same runs every week from the selected day (moved on by whole
// weeks to today or later) up to `until`; the reason defaults to
// "Sospensione temporanea".
QJsonArray suspensionWindows(const QStringList& selection, const QDate& today, const QDate& until, const QString& reason);
inline constexpr int kMaxSuspensionWindows = 400;
// The start of the suspension dialog: the latest selected day, not before today.
QDate suspensionStart(const QStringList& selection, const QDate& today);

// Reopen: a window per day and run, no reason.
QJsonArray reopenWindows(const QStringList& selection);

// The distinct (weekday 0 = Monday, hour) pairs of a selection, in order.
QList<std::pair<int, int>> weekdayHours(const QStringList& selection);

// The weekly hours with the hours (weekday, hour) cut out. A slot of another
// day or outside the cut is kept: written HH:MM when its times read, as it
// was stored otherwise (an end "24:00" is the end of the day). Throws
// std::invalid_argument when a slot's "day_of_week" is present but not a number.
QJsonArray removeHours(const QJsonArray& slots, const QList<std::pair<int, int>>& cuts);

// The weekly hours with a window added to one weekday: the other days'
// slots as they are, then the day's windows merged (touching ones join).
// Throws std::invalid_argument for a "day_of_week" that is not a number.
QJsonArray addWindow(const QJsonArray& slots, int weekday, const QString& start, const QString& end);

// One window on several weekdays, in the order given.
QJsonArray weekdaysWindow(const QList<int>& weekdays, const QString& start, const QString& end);

// "HH:MM" with two digits each.
bool isHhmm(const QString& text);
// The time field's text after an edit: digits only, at most four, "HH:MM"
// from three digits on (hour at most 23, minute at most 59).
QString formatTimeInput(const QString& typed);

// "7 Mag 2025".
QString dayMonthYearText(const QDate& day);
// "Fino al 7 Mag 2025".
QString untilText(const QDate& day);
// "Lunedì" … "Domenica".
QString weekdayName(int index);

// The toasts of the replies.
QString canceledBookingsText(int n);  // empty for 0
QString movedLessonText(int notified);
QString cancelledLessonText(const QString& scope, int notified, int cancelled);

}  // namespace facility_edits
