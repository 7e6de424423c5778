/*
 * Turns loosely typed JSON from workout logs, plans, notes and assessments into short display
 * texts, and form text back into JSON numbers. Values are checked for their JSON type before use,
 * and one of the wrong type ends in a placeholder, an empty result or the text as it came. A set
 * table is built in two steps: setColumns picks the headings for a metric type, then setCells uses
 * those same headings to pick the cells of a row. Nothing is stored here, but the label of an
 * upcoming workout follows the shared date format through formatIsoDate.
 */
#include "utils/client_log_rules.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "utils/cardio.h"
#include "utils/date_format_pref.h"
#include "utils/server_time.h"
#include "utils/calendar_names.h"

#include <algorithm>
#include <cmath>

namespace client_log {

namespace {

std::optional<QDate> clientLogDate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) return d;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    // The day is read in the text's own zone, without a move to local time, so a workout keeps the
    // date it was logged under.
    if (dt.isValid()) return dt.date();
    return std::nullopt;
}

QString clientLogValueText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 1e15 a whole double is exact and fits qint64, so the cast loses nothing: 8.0 gives
        // "8". NaN and infinity fail the finite test and never reach the cast.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

bool clientLogAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

}  // namespace

QString dayCardLabel(const QString& date, const QDate& today, bool english) {
    const auto day = clientLogDate(date);
    if (!day) return date;
    // Counts from the logged day to today: 1 is yesterday, and a future day is negative, so it
    // falls through to the weekday label.
    const qint64 diff = day->daysTo(today);
    if (diff == 0) return QStringLiteral("Oggi");
    if (diff == 1) return QStringLiteral("Ieri");
    using namespace calendar_names;
    return QStringLiteral("%1 %2 %3")
        .arg(weekday(day->dayOfWeek(), english, Form::abbreviated, Case::capitalised))
        .arg(day->day())
        .arg(month(day->month(), english, Form::abbreviated, Case::capitalised));
}

QString upcomingDateLabel(const QString& date) {
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // The length test limits the label to plain "yyyy-MM-dd" texts; one that also carries a time
    // comes back as written.
    if (date.size() != 10 || !day.isValid()) return date;
    return calendar_names::weekday(day.dayOfWeek(), false, calendar_names::Form::abbreviated) + QLatin1Char(' ') +
           formatIsoDate(date);
}

QStringList setColumns(const std::optional<QString>& metricType) {
    // Only an absent type falls back to weight and reps. A type that is present but unknown
    // reaches the end and gives no columns.
    const QString t = metricType.value_or(QStringLiteral("weight_reps"));
    if (t == QLatin1String("weight_reps") || t == QLatin1String("weight"))
        return {QStringLiteral("Peso"), QStringLiteral("Reps")};
    if (t == QLatin1String("duration")) return {QStringLiteral("Durata")};
    if (t == QLatin1String("distance")) return {QStringLiteral("Distanza")};
    if (t == QLatin1String("duration_distance")) return {QStringLiteral("Durata"), QStringLiteral("Distanza")};
    return {};
}

QString kgNumber(double kg) {
    // The bound keeps the cast to qint64 in range; larger weights take the one decimal path even
    // when whole.
    if (kg == std::floor(kg) && std::abs(kg) < 1e12) return QString::number(qint64(kg));
    return number_text::fixed(kg, 1);
}

QString weightCell(const QJsonValue& weight) {
    if (clientLogAbsent(weight) || !weight.isDouble()) return QStringLiteral("--");
    return kgNumber(weight.toDouble()) + QStringLiteral(" kg");
}

// Unlike the other cells, reps need not be a number: a text such as "8-10" is shown as it is.
QString repsCell(const QJsonValue& reps) {
    if (clientLogAbsent(reps)) return QStringLiteral("--");
    return clientLogValueText(reps);
}

QString durationCell(const QJsonValue& duration) {
    if (clientLogAbsent(duration) || !duration.isDouble()) return QStringLiteral("--");
    // Rounded to whole minutes before the conversion, so 29.6 shows "30 min".
    return QString::number(json::clampToInt64(std::round(duration.toDouble()))) + QStringLiteral(" min");
}

QString distanceCell(const QJsonValue& distance) {
    if (clientLogAbsent(distance) || !distance.isDouble()) return QStringLiteral("--");
    return number_text::fixed(distance.toDouble(), 1) + QStringLiteral(" km");
}

QStringList setCells(const QJsonObject& set, const QStringList& columns) {
    QStringList out;
    // The headings double as keys and must match the words of setColumns exactly. An unknown
    // heading adds no cell, which would shift the later cells of the row to the left.
    for (const QString& c : columns) {
        if (c == QLatin1String("Peso")) out << weightCell(set.value(QLatin1String("weight")));
        else if (c == QLatin1String("Reps")) out << repsCell(set.value(QLatin1String("reps")));
        else if (c == QLatin1String("Durata")) out << durationCell(set.value(QLatin1String("duration")));
        else if (c == QLatin1String("Distanza")) out << distanceCell(set.value(QLatin1String("distance")));
    }
    return out;
}

QString countWord(qsizetype n, const char* one, const char* many) {
    // Zero takes the plural. Both words are read as Latin-1, so they must not hold UTF-8 bytes
    // beyond ASCII.
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// Walks the log from the front and stops at the first exercise that has a usable weight, so the
// log must be ordered newest first. Sets of 60, 80 and 0 give "60–80 kg": the 0 is skipped, and
// the lowest and highest of the rest form the range.
std::optional<QString> lastLoggedWeight(const QJsonArray& workoutLog, const QString& exerciseName) {
    const QString key = exerciseName.trimmed().toLower();
    if (key.isEmpty()) return std::nullopt;
    for (const QJsonValue& w : workoutLog) {
        for (const QJsonValue& e : w.toObject().value(QLatin1String("exercises")).toArray()) {
            const QJsonObject ex = e.toObject();
            if (ex.value(QLatin1String("exercise_name")).toString().trimmed().toLower() != key) continue;
            std::optional<double> lo, hi;
            for (const QJsonValue& s : ex.value(QLatin1String("sets")).toArray()) {
                const QJsonValue wv = s.toObject().value(QLatin1String("weight"));
                if (!wv.isDouble() || !(wv.toDouble() > 0)) continue;
                const double kg = wv.toDouble();
                lo = lo ? std::min(*lo, kg) : kg;
                hi = hi ? std::max(*hi, kg) : kg;
            }
            // A matching exercise with no weight above 0, such as a bodyweight one, does not end
            // the search; an older entry may still answer.
            if (!lo) continue;
            if (*lo == *hi) return kgNumber(*lo) + QStringLiteral(" kg");
            return kgNumber(*lo) + QChar(0x2013) + kgNumber(*hi) + QStringLiteral(" kg");
        }
    }
    return std::nullopt;
}

std::optional<QString> prescriptionText(const QJsonObject& exercise) {
    const QString times = QStringLiteral(" \u00D7 ");
    const QJsonValue setsV = exercise.value(QLatin1String("sets"));
    if (isCardioExercise(exercise)) {
        // Cardio without a numeric set count is one set, and a single set shows the label without
        // a multiplier. Other exercises get no chip in that case.
        const int sets = setsV.isDouble() ? json::clampToInt(setsV.toDouble()) : 1;
        const QString label = cardioLabel(cardioMinutes(exercise));
        if (sets < 2) return label;
        return QString::number(sets) + times + label;
    }
    const QJsonValue repsV = exercise.value(QLatin1String("reps"));
    if (!setsV.isDouble()) return std::nullopt;
    QString reps;
    // Reps may be a number or a text such as "8-12"; a blank text leaves no chip rather than a
    // dangling multiplier.
    if (repsV.isDouble()) reps = QString::number(json::clampToInt64(repsV.toDouble()));
    else if (repsV.isString()) reps = repsV.toString().trimmed();
    if (reps.isEmpty()) return std::nullopt;
    return QString::number(json::clampToInt64(setsV.toDouble())) + times + reps;
}

std::optional<QString> restText(const QJsonObject& exercise) {
    const QJsonValue rest = exercise.value(QLatin1String("rest"));
    if (!rest.isDouble()) return std::nullopt;
    return QString::number(json::clampToInt64(rest.toDouble())) + QLatin1Char('s');
}

int scheduleDayCount(const QJsonValue& schedule) {
    if (schedule.isArray()) return int(schedule.toArray().size());
    if (schedule.isObject()) return int(schedule.toObject().size());
    return 0;
}

QString noteAge(const QJsonValue& updatedAt, const QDateTime& now) {
    const auto at = parseServerTime(updatedAt.isString() ? std::optional<QString>(updatedAt.toString()) : std::nullopt);
    if (!at) return QString();
    // A note stamped later than now, as when two clocks differ, counts as 0 minutes old. The
    // divisions below round down: 125 minutes show "2h fa" and 1440 show "1g fa".
    const qint64 minutes = std::max<qint64>(0, at->secsTo(now) / 60);
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("m fa");
    if (minutes < 24 * 60) return QString::number(minutes / 60) + QStringLiteral("h fa");
    return QString::number(minutes / (24 * 60)) + QStringLiteral("g fa");
}

// A width of 700 gives 2 columns; below 320 the quotient is 0 and is raised to 1.
int notesColumns(int width) { return std::clamp(width / 320, 1, 3); }

QList<QList<int>> notesGridColumns(int noteCount, int columns) {
    // At least one column exists, so the modulo never divides by zero. Five notes in two columns
    // give 0, 2, 4 and 1, 3.
    QList<QList<int>> out(std::max(1, columns));
    for (int i = 0; i < noteCount; ++i) out[i % out.size()].append(i);
    return out;
}

QString fmtAssessmentDate(const QJsonValue& date) {
    if (!date.isString()) return clientLogAbsent(date) ? QString() : clientLogValueText(date);
    // Works on the pieces between hyphens and does not read them as a calendar date; a text
    // without exactly three pieces is returned whole.
    const QStringList parts = date.toString().split(QLatin1Char('-'));
    if (parts.size() != 3) return date.toString();
    return parts.at(2) + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(0);
}

QString numText(const QJsonValue& value) {
    if (clientLogAbsent(value)) return QString();
    double d = 0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        // Returned with its blanks, since only the test copy was trimmed. A text that does read as
        // a number is normalised instead: "72.50" becomes "72.5".
        if (!ok) return value.toString();
    } else {
        return clientLogValueText(value);
    }
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows "0.3".
    return QString::number(d, 'g', 15);
}

// Reads "72,5" as 72.5. Thousands separators are not understood: "1.234,5" becomes "1.234.5",
// which does not parse and gives null. The result is null and not undefined because inserting an
// undefined value into a QJsonObject removes the key.
QJsonValue parseFormNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return QJsonValue(QJsonValue::Null);
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return QJsonValue(QJsonValue::Null);
    if (d == std::floor(d) && std::abs(d) < 1e15) return QJsonValue(qint64(d));
    return QJsonValue(d);
}

}  // namespace client_log
