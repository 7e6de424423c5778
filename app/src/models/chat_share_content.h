#pragma once
// The plain-text summaries of what the attach menu shares into a chat as a
// card message (the card's "content": shown as the message's text wherever
// the card is not drawn) and the content-card links in its "file_url":
// "kalvo://<kind>/<id>" for "post", "workout", "split", "diet" (the
// sender's own user id) and "user" (a shared contact). The summaries are
// written in Italian and never translated: the receiver reads them as sent.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace chat_share {

// "kalvo://" + kind + "/" + id.
QString cardLink(const QString& kind, const QString& id);

// "days_per_week" when above 0; else the days of "schedule" that name a
// workout (not empty, not "rest"); else 0.
int splitDayCount(const QJsonObject& split);

// Title, then "difficulty · duration[ min] · n esercizi", then one line per
// exercise (groups expanded): "1. Squat — 4x8 · rec 90s"; above 13
// exercises the first 12 and "… +n altri esercizi".
QString workoutContent(const QJsonObject& workout);
// Name, then "Split settimanale" or "Split · n allenamenti/settimana".
QString splitContent(const QJsonObject& split);

// The client's diet: "Dieta di <username>", "<kcal> kcal" with
// " · P 120g · C 250g · G 60g" when any macro target is set, and
// "<n> pasti nel piano settimanale" when the weekly plan has meals.
struct DietTargets {
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
};
QString dietContent(const QString& username, const DietTargets& targets, int mealsInPlan);
// The meals of a weekly plan reply ("plan": day → meals): main choices
// (alternative_index 0) that are not a free day.
int mealsInWeeklyPlan(const QJsonObject& weeklyPlan);
// Nearest whole number, halves away from zero.
qint64 roundHalfAway(double value);

// A saved post: "Post di <author>[: <text, one line, at most 80 characters…>]".
QString postContent(const QJsonObject& post);

// The item picker's entries.
QJsonObject workoutPickerItem(const QJsonObject& workout);
QJsonObject splitPickerItem(const QJsonObject& split);

}  // namespace chat_share
