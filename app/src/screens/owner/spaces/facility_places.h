#pragma once
// The values the spaces screen ("Gli spazi di …") derives from the gym's
// facilities, plans, lessons and weekly opening rows: a viewer's access to a
// space, the bookable turns of a day, the lessons held in a space, the plans
// that include it, the texts of the place page and of the owner workspace.
// Plain functions over the records as the backend sends them (string-keyed
// maps; ids compared as text); nothing here crashes on a missing or
// ill-typed key.

#include <QColor>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace facility_places {

// The entry for all facilities in the owner's list.
inline constexpr const char* kAllSpaces = "__all__";

// "€ 5", "€ 7.50": two decimals with a point only when there is a fraction.
QString moneyText(double amount);
// The same without "€ ".
QString amountText(double amount);
// "YYYY-MM-DD".
QString iso(const QDate& day);
// "HH:MM" of a minute of the day.
QString hhmm(int minuteOfDay);
QString hhmm(const QTime& time);

// A record's value as text ("" when missing; 7 and 7.0 both "7").
QString textOf(const QJsonValue& v);
// A number or numeric text as an integer; `fallback` when missing or unreadable.
int intOf(const QJsonValue& v, int fallback);
// A number or numeric text; `fallback` when missing or unreadable.
double numberOf(const QJsonValue& v, double fallback);

// The ids of the plans that include the space, as texts: "included_plan_ids"
// as a list, or as a text holding a JSON list; anything else gives none.
QStringList includedPlanIds(const QJsonObject& space);

// The lessons held in the space, sorted by date and start: those naming its
// id, and those naming no facility when the space is the course room
// ("linked_calendar" "corsi").
QList<QJsonObject> lessonsOf(const QJsonObject& space, const QList<QJsonObject>& lessons);
// How many lessons each space holds, by space id, in one pass (as lessonsOf counts them).
QHash<QString, int> lessonCounts(const QList<QJsonObject>& spaces, const QList<QJsonObject>& lessons);

// How a viewer may use a space.
struct Access {
    QString label;
    bool locked = false;  // cannot book or enrol
    bool paid = false;    // a turn costs money
    // Locked: the warning yellow; paid: the secondary text; else the success green.
    QColor color() const;
    bool operator==(const Access&) const = default;
};

// The member view's access; `simulate` stands for "I hold the space's plan".
Access memberAccess(const QJsonObject& space, const QList<QJsonObject>& plans, bool simulate);
// The access the owner's workspace shows (its rules, its included plans).
Access ownerAccess(const QJsonObject& space, const QList<QJsonObject>& plans);
// The workspace's plans whose id the space includes, in the plans' order.
QList<QJsonObject> includedPlans(const QJsonObject& space, const QList<QJsonObject>& plans);

// A space's turn in minutes: "slot_duration" as an integer; missing, or
// below one minute, counts as 60.
int turnMinutes(const QJsonObject& space);

// The owner's bookable turns of a weekday (0 Monday … 6 Sunday) cut from the
// weekly rows: rows of that day not marked "is_available" false, cut into
// turns of `turn` minutes (a remainder shorter than a turn gives none),
// sorted by start, at most 1440 turns. None when a used row's times cannot
// be read or lie outside 00:00–24:00 ("35791395:00" is refused).
std::optional<QList<QJsonObject>> ownerSlots(const QJsonArray& rows, int weekday, int turn);

// Whether the screen shows the owner workspace: an owner on a window wider than 1024 logical px.
bool showsWorkspace(bool owner, int logicalWindowWidth);

// "/mese", "/anno" or "" by "billing_type".
QString planPeriod(const QJsonValue& billingType);
// The plan's price with its period ("€ 49/mese").
QString planPriceText(const QJsonObject& plan);
// The first three features joined by " · " ("" without features).
QString planFeatures(const QJsonObject& plan);

// ---- place page ----
// "LUN 3"; the text as it comes when it is not a date.
QString lessonDayHeading(const QString& date);
// "09:00–10:00 · Marco · 5 posti" (the time always first, possibly empty).
QString lessonDetail(const QJsonObject& lesson);
bool lessonHeld(const QJsonObject& lesson);  // "user_status" enrolled or confirmed
// The plans tab of the place page: its heading and the plans it lists.
struct PlacePlans {
    QString heading;
    QList<QJsonObject> plans;
};
PlacePlans placePlans(const QJsonObject& space, const QList<QJsonObject>& plans);
// "Nessuna lezione in … nei prossimi 7 giorni."
QString noLessonsText(const QJsonObject& space);

// ---- owner workspace ----
struct OverviewTile {
    QString label;
    QString value;
    QString caption;
};
// "Lezioni", "Piani", "Capienza", "Turno".
QList<OverviewTile> overviewTiles(const QJsonObject& space, int lessonCount);
// The explanation over the plans tab, by the space's rules.
QString ownerPlansExplanation(const QJsonObject& space);
// The included ids after turning one plan on or off: the ids already in
// their stored order, a newly included one last.
QStringList toggledPlanIds(const QStringList& included, const QString& planId, bool on);
// A copy of the space with the keys changed locally laid over it.
QJsonObject laidOver(QJsonObject space, const QJsonObject& overrides);

// ---- weekly hours ----
// The rows shown on a weekday line: that day's rows not marked "is_available"
// false, by start.
QList<QJsonObject> rowsOfDay(const QList<QJsonObject>& rows, int day);
// A row's hours as its chip shows them, "07:00–12:00"; "Orario non valido"
// when its start or end is unreadable or outside 00:00–24:00 (the backend's
// text is never shown as an hour).
QString hoursLabel(const QJsonObject& row);
// The weekly list posted back: per row its day, start and end as they are,
// and "is_available" false where the row had it (a closed row stays closed).
QJsonArray availabilityList(const QList<QJsonObject>& rows);
// The stored rows without the first one that is `row` (same day, start, end).
QList<QJsonObject> withoutRow(const QList<QJsonObject>& rows, const QJsonObject& row);
// The stored rows followed by one new row per chosen day, in choice order.
QList<QJsonObject> withWindow(const QList<QJsonObject>& rows, const QList<int>& days, const QTime& start, const QTime& end);
// "Aggiungi" is enabled with a day chosen and the start before the end.
bool canAddWindow(const QList<int>& days, const QTime& start, const QTime& end);
QList<QJsonObject> objectsOf(const QJsonArray& list);

}  // namespace facility_places
