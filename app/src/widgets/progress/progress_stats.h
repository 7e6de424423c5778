#pragma once
// The figures of the client's progress page, computed from the backend's
// answers: weigh-ins and strength points read leniently into small records,
// the statistics of a period (latest weight, 7-day average, weekly trend,
// progress toward the goal, BMI), the projection of when the goal is reached
// and the texts that show them. Nothing here keeps state or does input or
// output: the page computes everything again on every rebuild.
//
// Days are calendar days (QDate) and every difference between two days is
// counted on the calendar, so a daylight-saving change never turns
// yesterday into today nor a three-day span into two.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One point of a series: a day and its value (kg for weight, the server's
// strength index for strength).
struct TimePoint {
    QDate date;
    double value = 0;
    bool operator==(const TimePoint&) const = default;
};

enum class ProjectionKind { noGoal, notEnoughData, reached, toward, tooSlow, flat, away };

// "noGoal", "notEnoughData", … (the projection card's name).
QString projectionKindName(ProjectionKind kind);

struct WeightProjection {
    ProjectionKind kind = ProjectionKind::noGoal;
    std::optional<QDate> date;  // only for toward
};

struct WeightStats {
    std::optional<double> current;       // the last weigh-in, else the profile weight
    std::optional<double> first;         // the first weigh-in
    std::optional<double> change;        // last minus first (two weigh-ins or more)
    std::optional<double> avg7;          // mean of the 7 calendar days ending on the last weigh-in
    std::optional<double> ratePerWeek;   // least-squares slope × 7 (span of 3 days or more)
    std::optional<double> goal;
    std::optional<double> goalProgress;  // 0..1 from first toward goal
    std::optional<double> bmi;
    WeightProjection projection;
    std::optional<QDate> lastDate;
    int count = 0;
};

struct StrengthSeries {
    QString key;  // "upper_body", "lower_body" or "cardio"
    QList<TimePoint> points;
    double progress = 0;
    QString trend = QStringLiteral("stable");
};

struct StrengthSummary {
    double progress = 0;
    QString trend = QStringLiteral("stable");
    QList<StrengthSeries> series;  // always the three categories, in order
    int workoutDays = 0;           // distinct days over the three series
    // Some series has two points or more.
    bool hasTrend() const;
};

struct TopLift {
    QString name;
    QString category;
    double weight = 0;  // always above 0
    int reps = 0;
    std::optional<QDate> date;
    double progressPct = 0;
    QList<double> history;
};

// The dated weights of a weight-history answer ("data"), oldest first; an
// entry without a readable day or with a weight of 0 or less is skipped.
// A value of another JSON type reads as absent: this never throws.
QList<TimePoint> parseWeightPoints(const std::optional<QJsonObject>& history);
// A strength-progress answer: the three categories in order; never throws.
StrengthSummary parseStrength(const std::optional<QJsonObject>& strength);
// The six heaviest best lifts of exercise-details answers (a "cardio" answer
// adds none). A list, object or text of another JSON type where "exercises",
// "history", "category" or "name" stand throws json::JsonTypeError.
QList<TopLift> parseTopLifts(const QList<QJsonObject>& responses);

// The statistics of a period; `today` is the base of the projection when
// there is no weigh-in.
WeightStats computeWeightStats(const QList<TimePoint>& points, std::optional<double> goal,
                               std::optional<double> heightCm, std::optional<double> profileWeight, const QDate& today);
WeightProjection projectWeight(std::optional<double> current, const QDate& baseDay, std::optional<double> goal,
                               std::optional<double> ratePerWeek);

// "oggi" (today or a day to come), "ieri", else the short date.
QString relativeDay(const QDate& day, const QDate& today);
// "5 gen" / "5 Jan".
QString shortDate(const QDate& day);
// "5 gennaio", with the year when it is not `currentYear`: "28 dicembre 2025".
QString longDate(const QDate& day, int currentYear);
// One decimal without a trailing ".0", then " kg": "72 kg", "72.5 kg".
QString formatKg(double kg);
// "+1.2", "−0.8" (U+2212), "0.0" when the shown digits are zero.
QString signedText(double value, int decimals = 1);
// The sentence that explains a projection.
QString projectionSentence(const WeightProjection& projection, std::optional<double> goal, int currentYear);
