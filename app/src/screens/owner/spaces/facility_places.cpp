/*
 * Turns the facility, plan, lesson and opening-hour records into the labels, lists and counts that
 * a view shows, without keeping any state between calls. Raw JSON values pass through textOf,
 * numberOf and intOf, so ids compare as text and an ill-typed value becomes a fallback. Plan
 * membership starts from includedPlanIds, on which the access, plan list and tile functions build.
 * Opening hours are read as minutes of the day, cut into turns or labels, and written back as
 * "HH:MM". The editing helpers for plans and weekly rows return changed copies, so the caller has
 * to keep the result.
 */
#include "screens/owner/spaces/facility_places.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/text_inks.h"
#include "core/json.h"
#include "utils/calendar_names.h"

#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace facility_places {

using L = QLatin1StringView;

namespace {

// One-minute turns across the whole day: repeated rows never make a day longer.
constexpr qsizetype kMaxTurnsOfADay = 24 * 60;

// Only a real JSON boolean counts. A missing key, 1 or the text "true" is neither true nor false
// here, so a space is restricted only by an explicit true and a weekly row is closed only by an
// explicit false.
bool isExactlyTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
bool isExactlyFalse(const QJsonValue& v) { return v.isBool() && !v.toBool(); }

// Minutes of the day of "HH:MM" (its first two parts as integers), from 00:00
// to 24:00; none when unreadable or outside the day.
std::optional<int> placeMinutesOf(const QString& text) {
    // Parts after the second are ignored: "09:30:00" gives 9 * 60 + 30 = 570.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts.at(0).trimmed().toInt(&okH);
    const int m = parts.at(1).trimmed().toInt(&okM);
    // Hour 24 is accepted only with minute 0, so a window can end at midnight: "24:00" gives 1440,
    // "24:01" gives none.
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m != 0)) return std::nullopt;
    return h * 60 + m;
}

QString startOf(const QJsonObject& lesson) {
    // The presence of the key decides, not its content: a "start_time" holding null gives empty
    // text and "time" is not tried.
    return lesson.contains(L("start_time")) ? textOf(lesson.value(L("start_time"))) : textOf(lesson.value(L("time")));
}

}  // namespace

// Whole amounts lose their decimals and others get exactly two: 49.0 gives "49", 7.5 gives "7.50".
// NaN and infinity give "0".
QString amountText(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("0");
    const double whole = std::round(amount);
    // Beyond 2^53 a double holds no cents: such a figure is shown in short
    // scientific form, never converted past what an integer holds.
    if (std::fabs(whole) >= 9.0e15) return QString::number(whole, 'g', 6);
    // The small tolerance lets a sum that misses a whole number by floating-point error still
    // print as whole.
    if (std::fabs(amount - whole) < 1e-9) return QString::number(json::clampToInt64(whole));
    return QString::number(amount, 'f', 2);
}

QString moneyText(double amount) {
    // Beyond what a double holds to the cent the figure is shown as it is (short scientific form at the far end).
    if (!std::isfinite(amount) || std::fabs(amount) >= 1.0e13) return amountText(amount) + QStringLiteral(" €");
    return number_text::priceOfEuros(amount);
}

QString iso(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString hhmm(int minuteOfDay) {
    // Negative minutes become "00:00", but the upper end does not wrap: 1440 gives "24:00", which
    // placeMinutesOf reads back as the same minute.
    const int m = std::max(0, minuteOfDay);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Seconds are dropped, and an invalid time gives "00:00"; a caller that must tell it from midnight
// has to check validity first, as canAddWindow does.
QString hhmm(const QTime& time) { return hhmm(time.isValid() ? time.hour() * 60 + time.minute() : 0); }

// Gives ids one form whatever their JSON type, so the number 7 and the text "7" match. Null,
// missing, array and object values give empty text, which callers treat as absent.
QString textOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The size limit keeps the cast to a 64-bit integer in range; larger or fractional numbers
        // take the general format below.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

double numberOf(const QJsonValue& v, double fallback) {
    if (v.isDouble()) return std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Qt also parses texts such as "inf" and "nan" successfully, so a successful parse alone
        // does not prove a usable number.
        if (ok && std::isfinite(d)) return d;
    }
    return fallback;
}

int intOf(const QJsonValue& v, int fallback) {
    if (!v.isDouble() && !v.isString()) return fallback;
    // NaN marks unreadable text here: numberOf never returns a NaN of its own, so it cannot be
    // confused with a value that was read.
    const double d = numberOf(v, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(d)) return fallback;
    // Fractions are cut toward zero (7.9 gives 7). Clamping must come before the cast, since
    // converting a double outside the range of int is undefined behaviour.
    const double clamped = std::clamp(std::trunc(d), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return int(clamped);
}

// Order and duplicates are kept as stored; callers that need distinct ids remove repeats
// themselves, as overviewTiles and toggledPlanIds do.
QStringList includedPlanIds(const QJsonObject& space) {
    const QJsonValue v = space.value(L("included_plan_ids"));
    QJsonArray list;
    if (v.isArray()) {
        list = v.toArray();
    } else if (v.isString() && !v.toString().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        // Text that is not a JSON list counts as no plans, and placePlans then presents the space
        // as included in every plan.
        if (!doc.isArray()) return {};
        list = doc.array();
    }
    QStringList out;
    out.reserve(list.size());
    for (const QJsonValue& id : list) out.append(textOf(id));
    return out;
}

QList<QJsonObject> lessonsOf(const QJsonObject& space, const QList<QJsonObject>& lessons) {
    const QString id = textOf(space.value(L("id")));
    const bool courseRoom = space.value(L("linked_calendar")).toString() == L("corsi");
    QList<std::pair<QString, QJsonObject>> held;
    for (const QJsonObject& lesson : lessons) {
        const QString facility = textOf(lesson.value(L("facility_id")));
        // A lesson that names no facility belongs to a space linked to "corsi"; a lesson that
        // names one goes only by the id. lessonCounts applies the same rule, so change both
        // together or the counts will differ from the lists.
        const bool here = facility.isEmpty() ? courseRoom : facility == id;
        if (here) held.append({textOf(lesson.value(L("date"))) + QLatin1Char(' ') + startOf(lesson), lesson});
    }
    // The key is the date, a space and the start, compared as text. The stable sort leaves lessons
    // with equal keys in the order they came.
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QJsonObject> out;
    out.reserve(held.size());
    for (const auto& [key, lesson] : held) out.append(lesson);
    return out;
}

// Lessons are tallied once by facility and each space then looks up its total, instead of scanning
// all lessons per space. With 3 lessons naming the space and 2 naming none, a "corsi" space gets 5
// and another gets 3.
QHash<QString, int> lessonCounts(const QList<QJsonObject>& spaces, const QList<QJsonObject>& lessons) {
    QHash<QString, int> byFacility;
    int unassigned = 0;
    for (const QJsonObject& lesson : lessons) {
        const QString facility = textOf(lesson.value(L("facility_id")));
        if (facility.isEmpty()) ++unassigned;
        else ++byFacility[facility];
    }
    QHash<QString, int> out;
    for (const QJsonObject& space : spaces) {
        const QString id = textOf(space.value(L("id")));
        // value() returns 0 for a space without lessons, so each space passed in still gets an
        // entry.
        out.insert(id, byFacility.value(id) + (space.value(L("linked_calendar")).toString() == L("corsi") ? unassigned : 0));
    }
    return out;
}

QColor Access::color() const {
    // The access line is text: the status colour's shade that reads on the
    // page and the cards (the light look's green and yellow are too pale there).
    if (locked) return text_inks::readableInk(ClientColors::isLight() ? ClientColors::amber() : ClientColors::warning());
    if (paid) return ClientColors::textSecondary();
    return text_inks::readableInk(ClientColors::success());
}

Access memberAccess(const QJsonObject& space, const QList<QJsonObject>& plans, bool simulate) {
    const bool restricted = isExactlyTrue(space.value(L("plan_restricted")));
    const double price = numberOf(space.value(L("price_per_slot")), 0);
    // Restriction outranks price: a restricted space never shows its price here, and with
    // `simulate` it reads as included even when a price is set.
    if (restricted && !simulate) {
        const QStringList ids = includedPlanIds(space);
        // The first match in the order of `plans`, not of the stored ids, supplies the name. If
        // that plan has no name the loop stops and the generic label below is used.
        for (const QJsonObject& plan : plans) {
            if (!ids.contains(textOf(plan.value(L("id"))))) continue;
            const QString name = textOf(plan.value(L("name")));
            if (name.isEmpty()) break;
            return {QStringLiteral("Serve il piano ") + name, true, false};
        }
        return {QStringLiteral("Serve un piano dedicato"), true, false};
    }
    if (restricted) return {QStringLiteral("Inclusa nel tuo piano"), false, false};
    if (price > 0) return {moneyText(price) + QStringLiteral(" a ingresso"), false, true};
    return {QStringLiteral("Inclusa nel tuo piano"), false, false};
}

QList<QJsonObject> includedPlans(const QJsonObject& space, const QList<QJsonObject>& plans) {
    const QStringList ids = includedPlanIds(space);
    QList<QJsonObject> out;
    for (const QJsonObject& plan : plans)
        if (ids.contains(textOf(plan.value(L("id"))))) out.append(plan);
    return out;
}

// Checks the restriction first, then the price, then falls back to free; ownerPlansExplanation
// follows the same order, so the label and the explanation agree on the case.
Access ownerAccess(const QJsonObject& space, const QList<QJsonObject>& plans) {
    const QList<QJsonObject> included = includedPlans(space, plans);
    if (isExactlyTrue(space.value(L("plan_restricted")))) {
        if (included.isEmpty()) return {QStringLiteral("Chiusa: nessun piano scelto"), true, false};
        QStringList names;
        for (const QJsonObject& plan : included) names.append(textOf(plan.value(L("name"))));
        return {QStringLiteral("Solo con: ") + names.join(QStringLiteral(", ")), true, false};
    }
    const double price = numberOf(space.value(L("price_per_slot")), 0);
    if (price > 0) {
        QString label = moneyText(price) + QStringLiteral(" a turno");
        // This counts plans found in `plans`, so an id without a matching plan is not included,
        // unlike in the "Piani" tile, which counts ids.
        if (!included.isEmpty()) label += QStringLiteral(", gratis con ") + QString::number(included.size()) + QStringLiteral(" piani");
        return {label, false, true};
    }
    return {QStringLiteral("Gratis per tutti"), false, false};
}

int turnMinutes(const QJsonObject& space) {
    const int minutes = intOf(space.value(L("slot_duration")), 60);
    // A turn that never moves the start would cut a day into turns forever.
    return minutes < 1 ? 60 : minutes;
}

// For a row from 09:00 to 10:10 and a 30-minute turn, the starts are 540 and 570; the next would
// end at 630, past 610, so the last ten minutes give nothing. Overlapping rows are not merged and
// can yield the same turn twice.
std::optional<QList<QJsonObject>> ownerSlots(const QJsonArray& rows, int weekday, int turn) {
    if (turn < 1) turn = 60;
    QList<QJsonObject> out;
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        // The fallback -1 lies outside the weekdays 0 to 6, so a row without a readable day, or an
        // entry that is not an object, is skipped.
        if (intOf(row.value(L("day_of_week")), -1) != weekday) continue;
        if (isExactlyFalse(row.value(L("is_available")))) continue;
        const std::optional<int> start = placeMinutesOf(textOf(row.value(L("start_time"))));
        const std::optional<int> end = placeMinutesOf(textOf(row.value(L("end_time"))));
        // One unreadable row voids the whole day, so callers must tell "none" (unreadable hours)
        // from an empty list (no turns). Rows of other days and closed rows were skipped above and
        // cannot cause this.
        if (!start || !end) return std::nullopt;
        // The 64-bit counter keeps s + turn from overflowing when the turn is close to the largest
        // int. The size limit covers all rows of the day together, not each one.
        for (qint64 s = *start; s + turn <= *end && out.size() < kMaxTurnsOfADay; s += turn)
            out.append(QJsonObject{{"start_time", hhmm(int(s))}, {"end_time", hhmm(int(s + turn))}, {"available", true}});
    }
    // Comparing text gives time order because hhmm pads hours and minutes to two digits.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(L("start_time")).toString() < b.value(L("start_time")).toString();
    });
    return out;
}

bool showsWorkspace(bool owner, int logicalWindowWidth) { return owner && logicalWindowWidth > 1024; }

QString planPeriod(const QJsonValue& billingType) {
    const QString t = billingType.toString();
    if (t == L("monthly")) return QStringLiteral("/mese");
    if (t == L("annual") || t == L("yearly")) return QStringLiteral("/anno");
    return QString();
}

QString planPriceText(const QJsonObject& plan) {
    return moneyText(numberOf(plan.value(L("price")), 0)) + planPeriod(plan.value(L("billing_type")));
}

QString planFeatures(const QJsonObject& plan) {
    const QJsonArray features = plan.value(L("features")).toArray();
    QStringList parts;
    // A "features" value that is not a list reads as an empty one, so the result is empty text.
    for (qsizetype i = 0; i < features.size() && i < 3; ++i) parts.append(textOf(features.at(i)));
    return parts.join(QStringLiteral(" · "));
}

QString lessonDayHeading(const QString& date) {
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid()) return date;
    // Qt numbers the days from 1 for Monday to 7 for Sunday, unlike the 0 to 6 used by the weekly
    // rows.
    return calendar_names::weekday(day.dayOfWeek(), false, calendar_names::Form::abbreviated, calendar_names::Case::upper) + QLatin1Char(' ') + QString::number(day.day());
}

QString lessonDetail(const QJsonObject& lesson) {
    QString time = startOf(lesson);
    const QString end = textOf(lesson.value(L("end_time")));
    if (!end.isEmpty()) time += QStringLiteral("–") + end;
    QStringList parts{time};
    const QString trainer = textOf(lesson.value(L("trainer_name")));
    if (!trainer.isEmpty()) parts.append(trainer);
    const QJsonValue spots = lesson.value(L("spots_available"));
    // Zero is still shown, as "0 posti"; only a missing or null value leaves the part out.
    if (!spots.isUndefined() && !spots.isNull()) parts.append(textOf(spots) + QStringLiteral(" posti"));
    return parts.join(QStringLiteral(" · "));
}

bool lessonHeld(const QJsonObject& lesson) {
    const QString status = lesson.value(L("user_status")).toString();
    return status == L("enrolled") || status == L("confirmed");
}

PlacePlans placePlans(const QJsonObject& space, const QList<QJsonObject>& plans) {
    const QString name = textOf(space.value(L("name")));
    const QStringList ids = includedPlanIds(space);
    // No ids means that every plan is listed, whereas includedPlans alone would return none. Ids
    // that match no plan still take the second heading, with an empty list.
    if (ids.isEmpty()) return {QStringLiteral("Tutti i piani della palestra includono ") + name + QLatin1Char('.'), plans};
    return {QStringLiteral("I piani che includono ") + name + QLatin1Char('.'), includedPlans(space, plans)};
}

QString noLessonsText(const QJsonObject& space) {
    const QString name = textOf(space.value(L("name")));
    return QStringLiteral("Nessuna lezione in ") + (name.isEmpty() ? QStringLiteral("questa struttura") : name) +
           QStringLiteral(" nei prossimi 7 giorni.");
}

QList<OverviewTile> overviewTiles(const QJsonObject& space, int lessonCount) {
    const QStringList ids = includedPlanIds(space);
    // The set counts a repeated id once: ids 3, 5, 3 give 2.
    const qsizetype plans = QSet<QString>(ids.begin(), ids.end()).size();
    const double price = numberOf(space.value(L("price_per_slot")), 0);
    return {
        {QStringLiteral("Lezioni"), QString::number(lessonCount), QStringLiteral("prossimi 7 giorni")},
        {QStringLiteral("Piani"), QString::number(plans), QStringLiteral("con ingresso gratis")},
        {QStringLiteral("Capienza"), QString::number(intOf(space.value(L("max_participants")), 1)), QStringLiteral("persone per turno")},
        {QStringLiteral("Turno"), QString::number(turnMinutes(space)) + QStringLiteral(" min"),
         price > 0 ? moneyText(price) + QStringLiteral(" a turno") : QStringLiteral("gratis")},
    };
}

QString ownerPlansExplanation(const QJsonObject& space) {
    if (isExactlyTrue(space.value(L("plan_restricted")))) return QStringLiteral("Entra solo chi ha uno dei piani accesi.");
    const double price = numberOf(space.value(L("price_per_slot")), 0);
    if (price > 0)
        return QStringLiteral("Chi ha uno dei piani accesi entra gratis; gli altri pagano ") + number_text::priceOfEuros(price) +
               QStringLiteral(" a turno.");
    return QStringLiteral("Lo spazio è gratis per tutti. I piani accesi contano se accendi \"Solo coi piani scelti\" in Panoramica.");
}

// Also drops repeats already stored: from 3, 5, 3, turning 7 on gives 3, 5, 7 and turning 5 off
// gives 3. Turning on a plan that is already included keeps its place.
QStringList toggledPlanIds(const QStringList& included, const QString& planId, bool on) {
    QStringList out;
    for (const QString& id : included)
        if (!out.contains(id)) out.append(id);
    if (on) {
        if (!out.contains(planId)) out.append(planId);
    } else {
        out.removeAll(planId);
    }
    return out;
}

// `space` is taken by value, so the caller's record stays unchanged. An override wins over the
// stored value even when it is null.
QJsonObject laidOver(QJsonObject space, const QJsonObject& overrides) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) space.insert(it.key(), it.value());
    return space;
}

QList<QJsonObject> rowsOfDay(const QList<QJsonObject>& rows, int day) {
    QList<QJsonObject> out;
    // Rows are returned whole and unaltered, so one of them can be handed to withoutRow, which
    // compares the stored texts.
    for (const QJsonObject& row : rows)
        if (intOf(row.value(L("day_of_week")), -1) == day && !isExactlyFalse(row.value(L("is_available")))) out.append(row);
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return textOf(a.value(L("start_time"))) < textOf(b.value(L("start_time")));
    });
    return out;
}

QString hoursLabel(const QJsonObject& row) {
    const std::optional<int> start = placeMinutesOf(textOf(row.value(L("start_time"))));
    const std::optional<int> end = placeMinutesOf(textOf(row.value(L("end_time"))));
    if (!start || !end) return QStringLiteral("Orario non valido");
    // Rebuilding the text from minutes gives one format: "7:00" and "07:00:00" both show as
    // "07:00".
    return hhmm(*start) + QStringLiteral("–") + hhmm(*end);
}

QJsonArray availabilityList(const QList<QJsonObject>& rows) {
    QJsonArray out;
    for (const QJsonObject& row : rows) {
        QJsonObject sent;
        // Only these keys are copied, so anything else a row carries is left out. A key missing
        // from the row stays missing rather than being filled in.
        for (const char* key : {"day_of_week", "start_time", "end_time"})
            if (row.contains(QLatin1String(key))) sent.insert(QLatin1String(key), row.value(QLatin1String(key)));
        if (isExactlyFalse(row.value(L("is_available")))) sent.insert(QStringLiteral("is_available"), false);
        out.append(sent);
    }
    return out;
}

// If nothing matches, the list comes back unchanged. Times compare as text, so "07:00" does not
// match "07:00:00".
QList<QJsonObject> withoutRow(const QList<QJsonObject>& rows, const QJsonObject& row) {
    QList<QJsonObject> out = rows;
    const auto same = [&row](const QJsonObject& r) {
        return !isExactlyFalse(r.value(L("is_available"))) &&
               intOf(r.value(L("day_of_week")), -1) == intOf(row.value(L("day_of_week")), -2) &&
               textOf(r.value(L("start_time"))) == textOf(row.value(L("start_time"))) &&
               textOf(r.value(L("end_time"))) == textOf(row.value(L("end_time")));
    };
    for (qsizetype i = 0; i < out.size(); ++i)
        if (same(out.at(i))) {
            out.removeAt(i);
            // Stopping here removes a single row, so an identical duplicate stays in the list.
            break;
        }
    return out;
}

QList<QJsonObject> withWindow(const QList<QJsonObject>& rows, const QList<int>& days, const QTime& start, const QTime& end) {
    QList<QJsonObject> out = rows;
    // The new rows carry no "is_available" key, which counts as open because only an explicit
    // false closes a row. Nothing is checked here; canAddWindow holds the conditions on days and
    // times.
    for (int day : days) out.append(QJsonObject{{"day_of_week", day}, {"start_time", hhmm(start)}, {"end_time", hhmm(end)}});
    return out;
}

bool canAddWindow(const QList<int>& days, const QTime& start, const QTime& end) {
    if (days.isEmpty() || !start.isValid() || !end.isValid()) return false;
    // Compared in whole minutes, because hhmm drops the seconds: 09:00:10 to 09:00:50 is refused.
    // An end of 00:00 counts as minute 0, so no window can end there.
    return start.hour() * 60 + start.minute() < end.hour() * 60 + end.minute();
}

QList<QJsonObject> objectsOf(const QJsonArray& list) {
    QList<QJsonObject> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list)
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace facility_places
