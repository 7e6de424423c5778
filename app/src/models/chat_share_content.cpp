/*
 * Composes the text summaries of shared workouts, splits, diets and posts, and the entries the
 * picker shows for workouts and splits. Fields are mostly read through shareText, which turns
 * missing values into empty text, so fallback titles and optional parts depend on simple emptiness
 * tests. Summaries use fixed Italian wording, while picker subtitles go through AppLang::t.
 * Workout counts in both places come from the same flattened exercise list, and split day counts
 * from splitDayCount.
 */
#include "models/chat_share_content.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"

#include <QJsonArray>
#include <cmath>

namespace chat_share {

namespace {

// Missing and null are caught before the conversion, so callers need only test for empty text.
QString shareText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// A number of seconds from a number or a numeric text.
std::optional<double> numberOf(const QJsonValue& v) {
    // Text is trimmed and must be numeric as a whole: " 90 " gives 90, while "90s" gives no value.
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}

// Accepts ASCII digits only, so a sign, a decimal point, a space or a unit makes it false, as does
// empty text.
bool digitsOnly(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString exerciseLine(int number, const QJsonObject& e) {
    QString name = shareText(e, "name");
    if (name.isEmpty()) name = QStringLiteral("Esercizio");
    QString line = QString::number(number) + QStringLiteral(". ") + name;
    const QString sets = shareText(e, "sets");
    const QString reps = shareText(e, "reps");
    // Sets and reps appear only as a pair; one without the other is left out.
    if (!sets.isEmpty() && !reps.isEmpty()) line += QStringLiteral(" — ") + sets + QLatin1Char('x') + reps;
    // Tested after cutting the fraction, so a rest of 0.9 does not appear as "rec 0s", and 90.5 is
    // written as "rec 90s".
    if (const std::optional<double> rest = numberOf(e.value(QLatin1String("rest"))); rest && std::trunc(*rest) >= 1)
        line += QStringLiteral(" · rec ") + QString::number(json::clampToInt64(*rest)) + QLatin1Char('s');
    return line;
}

}  // namespace

QString cardLink(const QString& kind, const QString& id) { return QStringLiteral("kalvo://") + kind + QLatin1Char('/') + id; }

int splitDayCount(const QJsonObject& split) {
    const QJsonValue days = split.value(QLatin1String("days_per_week"));
    // Capped before the conversion because a double outside int's range has no defined int value.
    // 3.7 gives 3. Any positive number here settles the result without looking at the schedule.
    if (days.isDouble() && days.toDouble() > 0) return int(std::trunc(std::min(days.toDouble(), 1e6)));
    const QJsonValue schedule = split.value(QLatin1String("schedule"));
    if (!schedule.isObject()) return 0;
    int n = 0;
    for (const QJsonValue& v : schedule.toObject()) {
        if (v.isUndefined() || v.isNull()) continue;
        const QString text = json::textOf(v);
        // A schedule of "Push", "rest", null and "Legs" counts 2. The comparison is exact, so only
        // lower-case "rest" is a day off.
        if (!text.isEmpty() && text != QLatin1String("rest")) ++n;
    }
    return n;
}

QString workoutContent(const QJsonObject& workout) {
    // Groups are expanded first, so the total and the line numbers count single exercises rather
    // than groups.
    const QList<QJsonObject> exercises = client_plans::flattenWorkoutExercises(workout.value(QLatin1String("exercises")));
    const qsizetype n = exercises.size();
    QString title = shareText(workout, "title");
    if (title.isEmpty()) title = QStringLiteral("Workout");
    QStringList meta;
    const QString difficulty = shareText(workout, "difficulty").trimmed();
    if (!difficulty.isEmpty()) meta.append(difficulty);
    const QString duration = shareText(workout, "duration").trimmed();
    // A bare number gets its unit, "45" becoming "45 min"; a duration with any other character is
    // kept as written.
    if (!duration.isEmpty()) meta.append(digitsOnly(duration) ? duration + QStringLiteral(" min") : duration);
    meta.append(QString::number(n) + QStringLiteral(" esercizi"));
    QStringList lines{title, meta.join(QStringLiteral(" · "))};
    // Thirteen exercises are still listed in full, so the closing line stands for at least two: 14
    // give 12 lines and "… +2". The total in the second line remains the full count.
    const qsizetype listed = n > 13 ? 12 : n;
    for (qsizetype i = 0; i < listed; ++i) lines.append(exerciseLine(int(i + 1), exercises.at(i)));
    if (n > 13) lines.append(QStringLiteral("… +") + QString::number(n - 12) + QStringLiteral(" altri esercizi"));
    return lines.join(QLatin1Char('\n'));
}

QString splitContent(const QJsonObject& split) {
    QString name = shareText(split, "name");
    if (name.isEmpty()) name = QStringLiteral("Split");
    const int days = splitDayCount(split);
    // Zero means the number of days is unknown, so the line gives no figure.
    const QString second = days < 1 ? QStringLiteral("Split settimanale")
                                    : QStringLiteral("Split · ") + QString::number(days) + QStringLiteral(" allenamenti/settimana");
    return name + QLatin1Char('\n') + second;
}

qint64 roundHalfAway(double value) {
    // NaN and the infinities become 0, so they never reach the integer conversion.
    if (!std::isfinite(value)) return 0;
    return json::clampToInt64(std::round(value));  // std::round rounds halves away from zero
}

QString dietContent(const QString& username, const DietTargets& t, int mealsInPlan) {
    QString out = QStringLiteral("Dieta di ") + username + QLatin1Char('\n') + QString::number(roundHalfAway(t.calories)) +
                  QStringLiteral(" kcal");
    // One positive macro is enough to show all three, so unset ones appear as 0g.
    if (t.protein > 0 || t.carbs > 0 || t.fat > 0)
        out += QStringLiteral(" · P ") + QString::number(roundHalfAway(t.protein)) + QStringLiteral("g · C ") +
               QString::number(roundHalfAway(t.carbs)) + QStringLiteral("g · G ") + QString::number(roundHalfAway(t.fat)) +
               QLatin1Char('g');
    if (mealsInPlan > 0) out += QLatin1Char('\n') + QString::number(mealsInPlan) + QStringLiteral(" pasti nel piano settimanale");
    return out;
}

// Walks every day of the plan and skips days that are not arrays and meals that are not objects. A
// day with a main meal, its alternative 1 and a free_day entry adds 1.
int mealsInWeeklyPlan(const QJsonObject& weeklyPlan) {
    const QJsonValue plan = weeklyPlan.value(QLatin1String("plan"));
    if (!plan.isObject()) return 0;
    int meals = 0;
    for (const QJsonValue& day : plan.toObject()) {
        if (!day.isArray()) continue;
        for (const QJsonValue& v : day.toArray()) {
            if (!v.isObject()) continue;
            const QJsonObject meal = v.toObject();
            if (shareText(meal, "meal_type") == QLatin1String("free_day")) continue;
            const QJsonValue alt = meal.value(QLatin1String("alternative_index"));
            // A missing or non-numeric index is taken as 0, so a meal without alternatives counts
            // as a main choice.
            const double index = alt.isDouble() ? alt.toDouble() : 0;
            if (index == 0) ++meals;
        }
    }
    return meals;
}

QString postContent(const QJsonObject& post) {
    QString author = shareText(post, "author_username");
    if (author.isEmpty()) author = shareText(post, "author_name");
    if (author.isEmpty()) author = QStringLiteral("Post");
    QString body = shareText(post, "content");
    // Replaced before the single characters, otherwise a "\r\n" pair would turn into two spaces.
    body.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    body.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Trimmed after the replacements, so a post of line breaks alone becomes empty and only its
    // author is named.
    body = body.trimmed();
    if (body.isEmpty()) return QStringLiteral("Post di ") + author;
    // 80 characters (code points): a pair of surrogates is never split.
    const QList<uint> points = body.toUcs4();
    // The ellipsis comes on top of the 80: a text of 81 code points is cut to 80 plus the
    // ellipsis, while one of exactly 80 stays whole.
    if (points.size() > 80) body = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 80) + QStringLiteral("…");
    return QStringLiteral("Post di ") + author + QStringLiteral(": ") + body;
}

// Title falls back to "name" and then to a fixed word. The entry also carries the complete workout
// under "_raw", so the source object travels with the texts shown.
QJsonObject workoutPickerItem(const QJsonObject& workout) {
    QString title = shareText(workout, "title");
    if (title.isEmpty()) title = shareText(workout, "name");
    const qsizetype count = client_plans::flattenWorkoutExercises(workout.value(QLatin1String("exercises"))).size();
    QJsonObject item{{QStringLiteral("id"), shareText(workout, "id")},
                     {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Workout") : title},
                     {QStringLiteral("subtitle"), QString(QString::number(count) + AppLang::t(QStringLiteral(" esercizi")))}};
    const QString image = shareText(workout, "image_url");
    // The key exists only when there is an image, so its presence can be tested.
    if (!image.isEmpty()) item.insert(QStringLiteral("image"), image);
    item.insert(QStringLiteral("_raw"), workout);
    return item;
}

// Looks for "name" before "title", the reverse of workoutPickerItem.
QJsonObject splitPickerItem(const QJsonObject& split) {
    QString title = shareText(split, "name");
    if (title.isEmpty()) title = shareText(split, "title");
    const int days = splitDayCount(split);
    const QString subtitle = days > 0 ? QString(QString::number(days) + AppLang::t(QStringLiteral(" allenamenti a settimana")))
                                      : AppLang::t(QStringLiteral("Split settimanale"));
    QJsonObject item{{QStringLiteral("id"), shareText(split, "id")},
                     {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Split") : title},
                     {QStringLiteral("subtitle"), subtitle}};
    const QString image = shareText(split, "image_url");
    if (!image.isEmpty()) item.insert(QStringLiteral("image"), image);
    item.insert(QStringLiteral("_raw"), split);
    return item;
}

}  // namespace chat_share
