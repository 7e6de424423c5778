/*
 * Checks the texts and selections behind shared content: cards for workouts, splits and diets,
 * posts sent to chats, and items handed in from outside. The functions take raw JSON or plain
 * values and return new ones, so each test feeds them a table and shares no state with the others.
 * Several inputs are deliberately malformed, with numbers among maps, blank titles or a file
 * without an extension, and must be skipped or replaced by a fallback instead of failing. The
 * outcome functions turn counts of successes and failures into the final message.
 */
#include "models/shared_cards.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace shared_cards;

namespace {

QJsonObject exercise(const char* name) { return QJsonObject{{"name", name}, {"sets", 3}, {"reps", "8"}}; }

}  // namespace

TEST(SharedCardsTest, PlanNamesAndSubtitles) {
    // A superset counts by its items and not as one entry: its three plus D and E make the "5
    // esercizi" of the first row.
    const QJsonObject superset{{"type", "superset"}, {"items", QJsonArray{exercise("A"), exercise("B"), exercise("C")}}};
    struct Case {
        bool split;
        std::optional<QJsonObject> preview;
        QString text;
        QString name;
        QString subtitle;
    };
    // The name is the trimmed title, else the first line of the message text, else the generic
    // word. In the subtitle an empty exercise list gives "0 esercizi", but a preview without the
    // list gives no count, since the number is then unknown. Zero days a week is also left out.
    const QList<Case> cases{
        {false, QJsonObject{{"title", " Gambe "}, {"exercises", QJsonArray{superset, exercise("D"), exercise("E")}}}, "x",
         "Gambe", "Workout · 5 esercizi"},
        {false, QJsonObject{{"exercises", QJsonArray{}}}, "Petto e tricipiti\nseconda riga", "Petto e tricipiti", "Workout · 0 esercizi"},
        {false, QJsonObject{{"title", "  "}}, "", "Workout", "Workout"},
        {false, std::nullopt, "", "Workout", "Workout"},
        {true, QJsonObject{{"name", "Forza"}, {"days_per_week", 4}}, "", "Forza", "Split · 4 a settimana"},
        {true, QJsonObject{{"days_per_week", 0}}, "Split di Marco", "Split di Marco", "Split"},
        {true, std::nullopt, "", "Split", "Split"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planName(c.split, c.preview, c.text), c.name) << c.text.toStdString();
        EXPECT_EQ(planSubtitle(c.split, c.preview), c.subtitle) << c.name.toStdString();
    }
}

TEST(SharedCardsTest, FlattenKeepsItemsOfGroupsAndDropsNonMaps) {
    // A group with items is replaced by them, minus the 7, which is no map. A group whose items
    // are empty, or are not a list, stays as an exercise of its own, and the bare 12 is dropped.
    const QJsonArray list{QJsonObject{{"items", QJsonArray{exercise("A"), 7, exercise("B")}}},
                          QJsonObject{{"name", "empty group"}, {"items", QJsonArray{}}},
                          QJsonObject{{"name", "odd"}, {"items", "x"}}, 12, exercise("C")};
    const QJsonArray flat = flattenPlanExercises(list);
    QStringList names;
    // toObject() gives an empty object for a non-map, so a number that slipped through would show
    // up as an empty name and fail the comparison.
    for (const QJsonValue& v : flat) names << v.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"A", "B", "empty group", "odd", "C"}));
}

TEST(SharedCardsTest, ExerciseLinesAndDurations) {
    struct Case {
        QJsonObject exercise;
        QString line;
    };
    // Repetitions appear only together with sets, so "12" alone gives an empty line. The rest
    // stands by itself, may be a number or a text, and is left out when it is 0.
    const QList<Case> cases{
        {QJsonObject{{"sets", 3}, {"reps", "8-10"}, {"rest", 90}}, "3 serie × 8-10 rep · 90s riposo"},
        {QJsonObject{{"sets", 3}, {"reps", "8-10"}, {"rest", 0}}, "3 serie × 8-10 rep"},
        {QJsonObject{{"sets", 4}}, "4 serie"},
        {QJsonObject{{"reps", "12"}}, ""},
        {QJsonObject{{"rest", "60"}}, "60s riposo"},
    };
    for (const Case& c : cases) EXPECT_EQ(exerciseSummary(c.exercise), c.line);
    EXPECT_EQ(durationChip(45), QStringLiteral("45 min"));
    // A bare number gets its unit, whereas a text that already has one must not end up as "45 min
    // min".
    EXPECT_EQ(durationChip(QStringLiteral("45 min")), QStringLiteral("45 min"));
    EXPECT_EQ(durationChip(QJsonValue()), QString());
}

TEST(SharedCardsTest, DietWeekCountsAndKeys) {
    // Covers an alternative, a day marked free, a day both free and with a meal, a day outside the
    // week and an entry that is no map. The expected counts below depend on exactly this mix.
    const QJsonArray meals{
        QJsonObject{{"day_of_week", 0}, {"meal_type", "pranzo"}, {"meal_name", "Pasta"}},
        QJsonObject{{"day_of_week", 1}, {"meal_type", "cena"}, {"meal_name", "Alt"}, {"alternative_index", 1}},
        QJsonObject{{"day_of_week", 2}, {"meal_type", "free_day"}},
        QJsonObject{{"day_of_week", 3}, {"meal_type", "free_day"}},
        QJsonObject{{"day_of_week", 3}, {"meal_type", "colazione"}, {"meal_name", "Yogurt"}},
        QJsonObject{{"day_of_week", 9}, {"meal_type", "cena"}},
        7,
    };
    const DietWeek week = dietWeekOf(meals);
    // Lunch, the alternative, the yoghurt and the dinner on day 9 are counted; the two free-day
    // markers and the 7 are not. Day 9 has no dot but still counts as a meal.
    EXPECT_EQ(week.mealCount, 4);
    EXPECT_EQ(week.dots[0], DayDot::meals);
    EXPECT_EQ(week.dots[1], DayDot::none) << "an alternative alone is no planned day";
    EXPECT_EQ(week.dots[2], DayDot::freeDay);
    // The free-day marker comes first in the list, yet the real meal decides the dot.
    EXPECT_EQ(week.dots[3], DayDot::meals);
    EXPECT_EQ(mealCountText(0), QStringLiteral("0 pasti nel piano settimanale"));
    EXPECT_EQ(mealCountText(1), QStringLiteral("1 pasto nel piano settimanale"));
    EXPECT_EQ(mealCountText(12), QStringLiteral("12 pasti nel piano settimanale"));

    const QList<QJsonObject> toCopy = dietMealsToCopy(QJsonObject{{"meals", meals}});
    // One fewer than the meal count above, because the alternative is left out here; the meal on
    // day 9 stays.
    EXPECT_EQ(toCopy.size(), 3) << "no alternatives, no free-day markers";
    // Day, type and name make up the key. The name is trimmed and lowercased, so the same meal
    // typed differently gives the same key.
    EXPECT_EQ(dietMealKey(QJsonObject{{"day_of_week", 0}, {"meal_type", "pranzo"}, {"meal_name", "Pasta al Pomodoro "}}, false),
              QStringLiteral("0|pranzo|pasta al pomodoro"));
    EXPECT_EQ(dietMealKey(QJsonObject{{"meal_name", "X"}}, false), QStringLiteral("0|null|x"));
    // The flag changes only what a missing day becomes: -1 instead of 0, so such a meal does not
    // share a key with one on day 0.
    EXPECT_EQ(dietMealKey(QJsonObject{{"meal_name", "X"}}, true), QStringLiteral("-1|null|x"));
    const QJsonObject plan{{"plan", QJsonObject{{"0", QJsonArray{QJsonObject{{"id", 5}, {"meal_type", "pranzo"}},
                                                               QJsonObject{{"id", 6}, {"meal_type", "free_day"}}}}}}};
    // This plan groups its meals under the day as a text key, unlike the flat list above; the
    // free-day marker is again left out.
    EXPECT_EQ(existingPlanMeals(plan).size(), 1);
    // The arguments are copied, already present and failed. A failure selects the short wording,
    // and already present meals are mentioned only when there are some.
    EXPECT_EQ(dietCopyOutcome(5, 0, 2), QStringLiteral("5 pasti copiati, 2 falliti"));
    EXPECT_EQ(dietCopyOutcome(5, 3, 0), QStringLiteral("Dieta copiata: 5 pasti (3 già presenti)"));
    EXPECT_EQ(dietCopyOutcome(14, 0, 0), QStringLiteral("Dieta copiata: 14 pasti nel tuo piano"));
}

TEST(SharedCardsTest, PostShareTextsAndOutcomes) {
    // Exactly at the limit: 80 characters go out whole, and the 81st, added in the second row,
    // causes the cut to 80 with an ellipsis.
    const QString eighty(80, QLatin1Char('a'));
    struct Case {
        QJsonObject post;
        QString content;
    };
    // The author is the username, else the name, else "utente". Line breaks become spaces, and
    // content made of blanks alone also drops the colon.
    const QList<Case> cases{
        {QJsonObject{{"author_username", "marco"}, {"content", eighty}}, QStringLiteral("Post di marco: ") + eighty},
        {QJsonObject{{"author_name", "Marco B"}, {"content", QString(eighty + QStringLiteral("b"))}}, QStringLiteral("Post di Marco B: ") + eighty + QStringLiteral("…")},
        {QJsonObject{{"author_username", "marco"}, {"content", "\n  \n "}}, "Post di marco"},
        {QJsonObject{{"content", "riga uno\nriga due"}}, "Post di utente: riga uno riga due"},
    };
    for (const Case& c : cases) EXPECT_EQ(postShareContent(c.post), c.content);

    // The arguments are chats reached, chats failed and notes failed. A single chat is not counted
    // in the text.
    EXPECT_EQ(postShareOutcome(1, 0, 0).text, QStringLiteral("Inviato"));
    EXPECT_EQ(postShareOutcome(3, 0, 0).text, QStringLiteral("Inviato a 3 chat"));
    const SendOutcome partial = postShareOutcome(2, 1, 0);
    EXPECT_EQ(partial.text, QStringLiteral("Inviato a 2 chat, 1 non inviati"));
    EXPECT_TRUE(partial.isError);
    EXPECT_EQ(postShareOutcome(0, 2, 0).text, QStringLiteral("Invio fallito"));
    const SendOutcome note = postShareOutcome(3, 0, 1);
    EXPECT_EQ(note.text, QStringLiteral("Inviato a 3 chat · 1 nota non inviata"));
    // All three chats got the post, but one failed note is enough to mark the outcome as an error.
    EXPECT_TRUE(note.isError) << "a note that did not go is said";
}

TEST(SharedCardsTest, SharedInItemsAreSorted) {
    using K = ShareInItem::Kind;
    // The kind alone does not decide. A web link of kind url is text, while a "file:" url goes by
    // its extension like a file. "FOTO.HEIC" shows that the case of the extension is ignored, and
    // "senza" has no extension and is dropped.
    const QList<ShareInItem> items{
        {"https://movara.app/p/1", K::url, {}, {}}, {"  ciao  ", K::text, {}, {}},  {"/tmp/a/FOTO.HEIC", K::file, {}, {}},
        {"/tmp/b/archivio.zip", K::file, {}, {}},    {"/tmp/c/senza", K::file, {}, {}}, {"file:///tmp/d/clip.mov", K::url, {}, {}},
        {"/tmp/e/x.jpg", K::image, {}, {}},
    };
    const SortedShare sorted = sortShareItems(items);
    EXPECT_EQ(sorted.texts, (QStringList{"https://movara.app/p/1", "ciao"}));
    QStringList media;
    for (const ShareInItem& m : sorted.media) media << m.value;
    // The item of kind image comes first although it was handed in last, so the order of the media
    // is not the input order.
    EXPECT_EQ(media, (QStringList{"/tmp/e/x.jpg", "/tmp/a/FOTO.HEIC", "file:///tmp/d/clip.mov"}));
    // first() needs a non-empty list, so the test stops here if the archive was not sorted as a
    // document.
    ASSERT_EQ(sorted.documents.size(), 1);
    // A zip file is accepted as a document but has no type of its own here, so it gets the general
    // binary one.
    EXPECT_EQ(documentMimeOf(extensionOf(lastPathSegment(sorted.documents.first().value))), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(documentMimeOf(QStringLiteral("pdf")), QStringLiteral("application/pdf"));
    // Dropped items leave no trace in the result, so a share of nothing else counts as empty.
    EXPECT_TRUE(sortShareItems({{"/tmp/c/senza", K::file, {}, {}}}).isEmpty());
    // The reason is shown when nothing was sent; in a partial success only the number of failures
    // is given.
    EXPECT_EQ(shareInOutcome(0, 2, QStringLiteral("file condiviso non trovato")).text,
              QStringLiteral("Invio fallito: file condiviso non trovato"));
    EXPECT_EQ(shareInOutcome(3, 1, QString()).text, QStringLiteral("Inviato parzialmente (1 non inviati)"));
}
