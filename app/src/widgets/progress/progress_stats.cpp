/*
 * Turns the backend's JSON into dated points, summaries and lifts, computes the weight figures
 * from them, and words the results in the app's language. The readers share statsNumber and
 * statsDay, which give none for what they can't read, so a bad entry is skipped while the rest
 * survives. Points leave the readers sorted by day, and computeWeightStats relies on that order.
 * It fills its record step by step and ends with projectWeight, whose result projectionSentence
 * puts into words.
 */
#include "widgets/progress/progress_stats.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// This order is the order of the series in StrengthSummary.
const QLatin1StringView kStatsCategories[] = {QLatin1StringView("upper_body"), QLatin1StringView("lower_body"),
                                              QLatin1StringView("cardio")};

// A number or a numeric text with "," or "." as decimal mark; anything else is none.
std::optional<double> statsNumber(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!v.isString()) return std::nullopt;
    QString text = v.toString().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The calendar day of an ISO-8601 date or date-time text; a time with a zone
// or an offset counts on its UTC day.
std::optional<QDate> statsDay(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    QString text = v.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Ten characters is the length of a plain "2025-03-01", which has no time or zone to convert.
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    // "2025-03-01T00:30:00+02:00" is 22:30 UTC on the day before, so it counts on 28 February. A
    // text without a zone keeps the day it is written with.
    if (t.timeSpec() == Qt::UTC || t.timeSpec() == Qt::OffsetFromUTC) return t.toUTC().date();
    return t.date();
}

// A container or text where one is expected: absent when missing or null,
// else it must have that type.
QJsonArray statsRequireArray(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw json::JsonTypeError(QStringLiteral("\"%1\" is %2, not a list").arg(key, json::typeName(v)));
    return v.toArray();
}

QString statsRequireText(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) throw json::JsonTypeError(QStringLiteral("\"%1\" is %2, not a text").arg(key, json::typeName(v)));
    return v.toString();
}

// The lenient counterpart of statsRequireText: a wrong type gives the fallback where that one
// throws, which lets parseStrength accept any answer. An empty text is still a text and is kept.
QString statsTextOr(const QJsonObject& o, QLatin1StringView key, const QString& fallback) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

// Zero has a sign of its own, so it matches neither a positive nor a negative value when two signs
// are compared.
double statsSign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

QString projectionKindName(ProjectionKind kind) {
    switch (kind) {
    case ProjectionKind::noGoal: return QStringLiteral("noGoal");
    case ProjectionKind::notEnoughData: return QStringLiteral("notEnoughData");
    case ProjectionKind::reached: return QStringLiteral("reached");
    case ProjectionKind::toward: return QStringLiteral("toward");
    case ProjectionKind::tooSlow: return QStringLiteral("tooSlow");
    case ProjectionKind::flat: return QStringLiteral("flat");
    case ProjectionKind::away: return QStringLiteral("away");
    }
    return QStringLiteral("noGoal");
}

// The points are counted per series, not added up: two series with one point each have no trend.
bool StrengthSummary::hasTrend() const {
    return std::any_of(series.begin(), series.end(), [](const StrengthSeries& s) { return s.points.size() >= 2; });
}

// --- readers ---------------------------------------------------------------------------------

QList<TimePoint> parseWeightPoints(const std::optional<QJsonObject>& history) {
    QList<TimePoint> points;
    if (!history) return points;
    const QJsonValue data = history->value(QStringLiteral("data"));
    if (!data.isArray()) return points;
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject()) continue;
        const QJsonObject row = entry.toObject();
        const std::optional<QDate> day = statsDay(row.value(QStringLiteral("date")));
        const std::optional<double> weight = statsNumber(row.value(QStringLiteral("weight")));
        if (!day || !weight || *weight <= 0) continue;
        points.append({*day, *weight});
    }
    // The sort is stable, so two weigh-ins of one day keep the server's order, and the later entry
    // is the one computeWeightStats takes as current.
    std::stable_sort(points.begin(), points.end(), [](const TimePoint& a, const TimePoint& b) { return a.date < b.date; });
    return points;
}

// An absent answer is read as an empty object, so the caller still gets three series, with no
// points, progress 0 and trend "stable".
StrengthSummary parseStrength(const std::optional<QJsonObject>& strength) {
    StrengthSummary summary;
    const QJsonObject response = strength.value_or(QJsonObject());
    const QJsonValue categoriesValue = response.value(QStringLiteral("categories"));
    const QJsonObject categories = categoriesValue.isObject() ? categoriesValue.toObject() : QJsonObject();
    QSet<QDate> days;
    for (QLatin1StringView key : kStatsCategories) {
        StrengthSeries series;
        series.key = QString(key);
        const QJsonValue entry = categories.value(key);
        if (entry.isObject()) {
            const QJsonObject category = entry.toObject();
            series.progress = statsNumber(category.value(QStringLiteral("progress"))).value_or(0);
            series.trend = statsTextOr(category, QLatin1StringView("trend"), QStringLiteral("stable"));
            const QJsonValue data = category.value(QStringLiteral("data"));
            for (const QJsonValue& p : data.isArray() ? data.toArray() : QJsonArray()) {
                if (!p.isObject()) continue;
                const std::optional<QDate> day = statsDay(p.toObject().value(QStringLiteral("date")));
                const std::optional<double> value = statsNumber(p.toObject().value(QStringLiteral("strength")));
                // Unlike a weight, a strength value of 0 or less is kept.
                if (!day || !value) continue;
                series.points.append({*day, *value});
                // The set is shared by the three categories: upper body and cardio on the same day
                // make one workout day.
                days.insert(*day);
            }
            std::stable_sort(series.points.begin(), series.points.end(),
                             [](const TimePoint& a, const TimePoint& b) { return a.date < b.date; });
        }
        summary.series.append(series);
    }
    // The overall progress and trend come from the top level of the answer; they are not worked
    // out from the categories.
    summary.progress = statsNumber(response.value(QStringLiteral("progress"))).value_or(0);
    summary.trend = statsTextOr(response, QLatin1StringView("trend"), QStringLiteral("stable"));
    summary.workoutDays = int(days.size());
    return summary;
}

QList<TopLift> parseTopLifts(const QList<QJsonObject>& responses) {
    QList<TopLift> lifts;
    for (const QJsonObject& response : responses) {
        const QString category = statsRequireText(response, QLatin1StringView("category"));
        // Leaving here, before "exercises" is read, means that a cardio answer can't fail on the
        // type of that list.
        if (category == QLatin1String("cardio")) continue;
        for (const QJsonValue& entry : statsRequireArray(response, QLatin1StringView("exercises"))) {
            if (!entry.isObject()) continue;
            const QJsonObject exercise = entry.toObject();
            const QJsonValue bestValue = exercise.value(QStringLiteral("best"));
            if (!bestValue.isObject()) continue;
            const QJsonObject best = bestValue.toObject();
            const std::optional<double> weight = statsNumber(best.value(QStringLiteral("weight")));
            // An exercise without a usable best weight is dropped before its history and name are
            // read, so a wrong type in those can't throw for it.
            if (!weight || *weight <= 0) continue;
            TopLift lift;
            // The history keeps the order of the answer and isn't sorted by date; entries without
            // a readable weight are left out.
            for (const QJsonValue& h : statsRequireArray(exercise, QLatin1StringView("history"))) {
                if (!h.isObject()) continue;
                if (const std::optional<double> w = statsNumber(h.toObject().value(QStringLiteral("weight")))) lift.history.append(*w);
            }
            lift.name = statsRequireText(exercise, QLatin1StringView("name")).trimmed();
            const std::optional<double> reps = statsNumber(best.value(QStringLiteral("reps")));
            // Fractional reps go to the nearest whole number, 7.6 to 8, and unreadable reps count
            // as 0.
            lift.reps = reps ? json::clampToInt(std::round(*reps), 0) : 0;
            lift.weight = *weight;
            lift.date = statsDay(best.value(QStringLiteral("date")));
            lift.progressPct = statsNumber(exercise.value(QStringLiteral("progress_pct"))).value_or(0);
            lift.category = category;
            lifts.append(lift);
        }
    }
    // Sorting has to come before the cut, or the first six read would stay instead of the
    // heaviest. Equal weights keep the order of the answers, upper body first as topLiftsProvider
    // passes them.
    std::stable_sort(lifts.begin(), lifts.end(), [](const TopLift& a, const TopLift& b) { return a.weight > b.weight; });
    if (lifts.size() > 6) lifts.resize(6);
    return lifts;
}

// --- statistics ------------------------------------------------------------------------------

WeightStats computeWeightStats(const QList<TimePoint>& points, std::optional<double> goal,
                               std::optional<double> heightCm, std::optional<double> profileWeight, const QDate& today) {
    // The points must be sorted oldest first, as parseWeightPoints returns them: the first and
    // last entries are taken as the ends of the period without a search.
    WeightStats s;
    s.goal = goal;
    s.count = int(points.size());
    if (points.isEmpty()) {
        // The profile weight stands in for the current weight alone. The first weight, the last
        // day and the weekly rate stay unset, so no date can be projected from it.
        s.current = profileWeight;
    } else {
        const TimePoint& first = points.first();
        const TimePoint& last = points.last();
        s.current = last.value;
        s.first = first.value;
        s.lastDate = last.date;
        if (points.size() >= 2) s.change = last.value - first.value;
        // Six days back, because the last day itself counts: a last weigh-in on 10 March takes in
        // 4 to 10 March. The mean is over weigh-ins, not days, so two on one day count twice.
        const QDate cutOff = last.date.addDays(-6);
        double sum = 0;
        int n = 0;
        for (const TimePoint& p : points) {
            if (p.date < cutOff) continue;
            sum += p.value;
            ++n;
        }
        if (n > 0) s.avg7 = sum / n;
        // The ordinary least-squares slope over every weigh-in, by calendar day.
        if (points.size() > 1 && first.date.daysTo(last.date) >= 3) {
            // Weigh-ins of 80, 79.5 and 79 kg on days 0, 7 and 14 give means of 7 and 79.5, sxx 98
            // and sxy -7. The slope is -7 / 98 kg a day, and times 7 that makes -0.5 kg a week.
            double mx = 0, my = 0;
            for (const TimePoint& p : points) {
                mx += double(first.date.daysTo(p.date));
                my += p.value;
            }
            mx /= points.size();
            my /= points.size();
            double sxx = 0, sxy = 0;
            for (const TimePoint& p : points) {
                const double dx = double(first.date.daysTo(p.date)) - mx;
                sxx += dx * dx;
                sxy += dx * (p.value - my);
            }
            if (sxx > 0) s.ratePerWeek = sxy / sxx * 7;
        }
    }
    if (goal && s.current) {
        // Without weigh-ins the start is the current weight itself, so the progress is 0 unless
        // that weight is already at the goal.
        const double start = s.first.value_or(*s.current);
        const double total = start - *goal;
        const double remaining = *s.current - *goal;
        // A start on the goal leaves no distance to divide by, so the answer is all or nothing: 1
        // while the current weight is within 0.3 kg, else 0.
        if (std::abs(total) < 0.01) s.goalProgress = std::abs(remaining) <= 0.3 ? 1.0 : 0.0;
        else if (statsSign(remaining) != statsSign(total) && std::abs(remaining) >= 0.01) s.goalProgress = 0.0;
        else s.goalProgress = std::clamp(1 - std::abs(remaining) / std::abs(total), 0.0, 1.0);
    }
    // The height is in centimetres, and one outside 100 to 250 leaves the BMI unset; this also
    // stops a height given in metres, such as 1.75. At 175 cm, 70 kg gives 70 / 3.0625, about
    // 22.9.
    if (s.current && heightCm && *heightCm >= 100 && *heightCm <= 250) {
        const double m = *heightCm / 100;
        s.bmi = *s.current / (m * m);
    }
    // This comes last because it uses the current weight, last day and rate set above. The count
    // of days starts at the last weigh-in, the day the current weight belongs to.
    s.projection = projectWeight(s.current, s.lastDate.value_or(today), goal, s.ratePerWeek);
    return s;
}

// The order of the checks decides the kind. Being at the goal is tested before the rate, so a
// single weigh-in within 0.3 kg of it is "reached" and not "notEnoughData".
WeightProjection projectWeight(std::optional<double> current, const QDate& baseDay, std::optional<double> goal,
                               std::optional<double> ratePerWeek) {
    if (!goal) return {ProjectionKind::noGoal, std::nullopt};
    if (!current) return {ProjectionKind::notEnoughData, std::nullopt};
    const double gap = *goal - *current;
    if (std::abs(gap) <= 0.3) return {ProjectionKind::reached, std::nullopt};
    if (!ratePerWeek) return {ProjectionKind::notEnoughData, std::nullopt};
    // Tested before the direction, so a slow drift the wrong way counts as flat, not away. It also
    // keeps a rate near 0 out of the division below.
    if (std::abs(*ratePerWeek) < 0.05) return {ProjectionKind::flat, std::nullopt};
    if (statsSign(gap) != statsSign(*ratePerWeek)) return {ProjectionKind::away, std::nullopt};
    // Gap and rate have the same sign by now, so the days are positive. From 80 to 75 kg at -0.5 a
    // week, -5 / (-0.5 / 7) is 70 days, and from 1 March that is 10 May.
    const double days = gap / (*ratePerWeek / 7);
    // Two years of 365 days, the limit projectionSentence names. A gap of 10 kg at 0.08 a week
    // takes 875 days and is too slow.
    if (days > 730) return {ProjectionKind::tooSlow, std::nullopt};
    return {ProjectionKind::toward, baseDay.addDays(qint64(std::round(days)))};
}

// --- texts -----------------------------------------------------------------------------------

QString relativeDay(const QDate& day, const QDate& today) {
    const qint64 n = day.daysTo(today);
    if (n < 1) return AppLang::t(QStringLiteral("oggi"));
    if (n == 1) return AppLang::t(QStringLiteral("ieri"));
    return shortDate(day);
}

QString shortDate(const QDate& day) {
    if (!day.isValid()) return {};
    // QDate counts months from 1, the list from 0.
    return QString::number(day.day()) + QLatin1Char(' ') + AppLang::monthsShort().value(day.month() - 1);
}

QString longDate(const QDate& day, int currentYear) {
    if (!day.isValid()) return {};
    QString text = QString::number(day.day()) + QLatin1Char(' ') + AppLang::months().value(day.month() - 1);
    if (day.year() != currentYear) text += QLatin1Char(' ') + QString::number(day.year());
    return text;
}

QString formatKg(double kg) {
    return number_text::trimmed(kg, 1) + QStringLiteral(" kg");
}

QString signedText(double value, int decimals) {
    // A negative number of decimals counts as 0.
    const int places = std::max(0, decimals);
    const QString digits = number_text::fixed(std::abs(value), places);
    // The sign depends on the rounded value, not the raw one: with one decimal, -0.04 gives "0.0"
    // without a sign, while -0.06 gives "−0.1".
    if (std::round(std::abs(value) * std::pow(10.0, places)) == 0) return digits;
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + digits;
}

QString projectionSentence(const WeightProjection& projection, std::optional<double> goal, int currentYear) {
    // Pass the goal the projection was made with: every sentence but the noGoal one has a {g}, and
    // without a goal it would be filled with an empty text.
    const QString g = goal ? formatKg(*goal) : QString();
    const QVariantMap args{{QStringLiteral("g"), g}};
    switch (projection.kind) {
    case ProjectionKind::noGoal: return AppLang::t(QStringLiteral("Imposta un obiettivo e qui vedi quando ci arrivi."));
    case ProjectionKind::notEnoughData:
        return AppLang::tArgs(
            QStringLiteral("Servono almeno due pesate a qualche giorno di distanza per stimare quando arrivi a {g}."), args);
    case ProjectionKind::reached:
        return AppLang::tArgs(QString::fromUtf8("Sei al tuo obiettivo di {g}: ora si tratta di restarci."), args);
    case ProjectionKind::toward: {
        QVariantMap withDay = args;
        withDay.insert(QStringLiteral("d"), projection.date ? longDate(*projection.date, currentYear) : QString());
        // Italian elides the article before a day read with a vowel: "verso l'8 maggio".
        const int day = projection.date ? projection.date->day() : 0;
        // The article is part of the sentence, so each form has its own text to translate. Without
        // a date the day is 0 and the plain "il" form is used.
        if (day == 1 || day == 8 || day == 11)
            return AppLang::tArgs(QStringLiteral("A questo ritmo raggiungi {g} verso l'{d}."), withDay);
        return AppLang::tArgs(QStringLiteral("A questo ritmo raggiungi {g} verso il {d}."), withDay);
    }
    case ProjectionKind::tooSlow:
        return AppLang::tArgs(QString::fromUtf8("Vai verso {g}, ma a questo ritmo servirebbero più di due anni."), args);
    case ProjectionKind::flat:
        return AppLang::tArgs(QString::fromUtf8("Il peso è stabile: per arrivare a {g} serve un cambio di passo."), args);
    case ProjectionKind::away: return AppLang::tArgs(QStringLiteral("Al ritmo attuale ti stai allontanando da {g}."), args);
    }
    return {};
}
