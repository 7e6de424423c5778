// The progress figures as tables: the lenient readers of the three answers,
// the statistics of a period, the projection of the goal and the texts.

#include "widgets/progress/progress_stats.h"

#include "core/json.h"
#include "l10n/app_lang.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Checks plain functions that turn the server's JSON into points, series and lifts, then points
// into statistics, a projection and display texts. The JSON tests go through statsJson and the
// reader under test. The statistics tests skip JSON and hand statsPoints lists straight to
// computeWeightStats, which also fills in the projection that projectWeight gives when called
// directly. The present day is passed in as an argument, so no result depends on the clock. The
// text tests share the application's language and role, which their fixture sets back after each
// test.
QJsonObject statsJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Keeps the points in the order written and does not sort them. Expected lists must therefore be
// spelled out in the order the reader should return, and inputs to the statistics are written
// oldest first.
QList<TimePoint> statsPoints(std::initializer_list<std::pair<QDate, double>> list) {
    QList<TimePoint> out;
    for (const auto& [d, v] : list) out.append({d, v});
    return out;
}

// A Monday, the day after European clocks go forward in 2026, so a span that ends here can include
// a day of 23 hours.
const QDate kToday(2026, 3, 30);

TEST(ProgressReaders, WeighInsAreReadLenientlyAndSortedByCalendarDay) {
    // Four of the twelve entries survive. 00:30 at +02:00 on 2 May is 22:30 UTC on 1 May, so that
    // weigh-in joins the earlier day. Weights may be numbers or texts with a comma or a point, but
    // must be above zero; a boolean is not taken for 1.
    const QList<TimePoint> points = parseWeightPoints(statsJson(R"({"data": [
        {"date": "2024-05-03T23:30:00", "weight": 71.9},
        {"date": "2024-05-01T23:30:00Z", "weight": "72,4"},
        {"date": "2024-05-02T00:30:00+02:00", "weight": "72.1"},
        {"date": "2024-05-04", "weight": "abc"},
        {"date": "2024-05-04", "weight": 0},
        {"date": "2024-05-04", "weight": -2},
        {"date": "2024-05-04", "weight": true},
        {"date": "", "weight": 70},
        {"date": "ieri", "weight": 70},
        {"weight": 70},
        "72.0",
        {"date": "2024-05-03", "weight": 72}
    ]})"));
    // The zone's UTC day counts; the time of a text without a zone is dropped; a day may hold two weigh-ins.
    const QList<TimePoint> expected = statsPoints({{QDate(2024, 5, 1), 72.4}, {QDate(2024, 5, 1), 72.1},
                                                   {QDate(2024, 5, 3), 71.9}, {QDate(2024, 5, 3), 72}});
    // The comparison includes order. Weigh-ins of the same day stay in the order of the answer:
    // 72.4 before 72.1, but 71.9 before 72, so the weight does not break the tie.
    EXPECT_EQ(points, expected);

    // Containers of another type read as absent: the page rebuilds from these every time.
    for (const char* odd : {R"({"data": {"date": "2024-05-01", "weight": 70}})", R"({"data": "none"})", R"({})"}) {
        SCOPED_TRACE(odd);
        EXPECT_TRUE(parseWeightPoints(statsJson(odd)).isEmpty());
    }
    // No answer at all reads like an empty one, so a caller needs no check of its own first.
    EXPECT_TRUE(parseWeightPoints(std::nullopt).isEmpty());
}

TEST(ProgressReaders, StrengthKeepsTheThreeAreasInOrderWhateverTheAnswerHolds) {
    // Cardio comes first in the input and last in the result, because the order is fixed by the
    // reader and not by the JSON. In upper_body the points without a valid date, without a
    // strength or not an object drop out, and the remaining two are sorted by day.
    const StrengthSummary s = parseStrength(statsJson(R"({"progress": "6,5", "trend": "up", "categories": {
        "cardio": {"data": [{"date": "2026-03-02", "strength": -1.5}], "trend": 7},
        "upper_body": {"progress": 4.2, "trend": "up", "data": [
            {"date": "2026-03-10", "strength": 4.2}, {"date": "2026-03-02", "strength": 0},
            {"date": "x", "strength": 3}, {"date": "2026-03-05"}, 5]},
        "lower_body": "none"
    }})"));
    ASSERT_EQ(s.series.size(), 3);
    EXPECT_EQ(s.series.at(0).key, QStringLiteral("upper_body"));
    // A strength of 0 is a real point here, unlike a weight of 0 in the weigh-in reader.
    EXPECT_EQ(s.series.at(0).points, statsPoints({{QDate(2026, 3, 2), 0}, {QDate(2026, 3, 10), 4.2}}));
    EXPECT_DOUBLE_EQ(s.series.at(0).progress, 4.2);
    EXPECT_EQ(s.series.at(1).key, QStringLiteral("lower_body"));
    // The text "none" in place of an object still yields a series, with no points and the default
    // trend, so the three positions can be relied on.
    EXPECT_TRUE(s.series.at(1).points.isEmpty());
    EXPECT_EQ(s.series.at(1).trend, QStringLiteral("stable"));
    EXPECT_EQ(s.series.at(2).points, statsPoints({{QDate(2026, 3, 2), -1.5}})) << "negative strengths count";
    EXPECT_EQ(s.series.at(2).trend, QStringLiteral("stable")) << "a trend that is not a text";
    EXPECT_DOUBLE_EQ(s.progress, 6.5);
    EXPECT_EQ(s.trend, QStringLiteral("up"));
    // Days are counted once across the areas: upper body has 2 and 10 March, cardio has 2 March,
    // which makes two days and not three.
    EXPECT_EQ(s.workoutDays, 2) << "2 March is one day for both areas";
    EXPECT_TRUE(s.hasTrend());

    // Categories that are missing, a list or empty all lead to the same three empty series. The
    // last case also gives a list as the overall trend, which falls back to "stable".
    for (const char* empty : {R"({"progress": 3})", R"({"categories": []})", R"({"categories": {}, "trend": ["up"]})"}) {
        SCOPED_TRACE(empty);
        const StrengthSummary e = parseStrength(statsJson(empty));
        ASSERT_EQ(e.series.size(), 3);
        for (const StrengthSeries& series : e.series) EXPECT_TRUE(series.points.isEmpty());
        EXPECT_EQ(e.trend, QStringLiteral("stable"));
        EXPECT_EQ(e.workoutDays, 0);
        EXPECT_FALSE(e.hasTrend());
    }
    EXPECT_EQ(parseStrength(std::nullopt).series.size(), 3);
}

// Builds one category's answer with weights rising in steps of 5 from the first, so a caller can
// work out the ranking by hand. Names carry spaces to be trimmed, the percentage is a text with a
// comma, and the history mixes usable and unusable entries.
QJsonObject statsLifts(const char* category, int count, double first) {
    QJsonArray exercises;
    for (int i = 0; i < count; ++i) {
        QJsonObject best;
        best.insert("weight", first + i * 5);
        best.insert("reps", 7.5);
        // The remainder keeps the day between 1 and 9, so the single digit after the fixed 0 gives
        // a valid date for any count.
        best.insert("date", QStringLiteral("2026-03-0%1").arg(i % 9 + 1));
        QJsonArray history;
        history.append(QJsonObject{{"weight", 0}});
        history.append(QJsonObject{{"weight", -2}});
        history.append(QJsonObject{{"reps", 3}});
        history.append(4);
        QJsonObject e;
        e.insert("name", QStringLiteral("  %1 %2 ").arg(QString::fromLatin1(category)).arg(i));
        e.insert("best", best);
        e.insert("progress_pct", "1,5");
        e.insert("history", history);
        exercises.append(e);
    }
    return {{"category", QString::fromLatin1(category)}, {"exercises", exercises}};
}

TEST(ProgressReaders, TheSixHeaviestBestLiftsOfBothAreasAndNoCardio) {
    // 8 upper-body lifts of 40..75 kg and 4 lower-body ones of 60..75 kg.
    const QList<TopLift> lifts =
        parseTopLifts({statsLifts("upper_body", 8, 40), statsLifts("lower_body", 4, 60), statsLifts("cardio", 3, 500)});
    ASSERT_EQ(lifts.size(), 6);
    QList<double> weights;
    for (const TopLift& l : lifts) weights << l.weight;
    EXPECT_EQ(weights, (QList<double>{75, 75, 70, 70, 65, 65})) << "the cardio answer adds none";
    // Two lifts share 75 kg. The checks below hold for either of them, so they do not fix which
    // one comes first.
    const TopLift& top = lifts.first();
    EXPECT_FALSE(top.name.startsWith(QLatin1Char(' ')) || top.name.endsWith(QLatin1Char(' ')));
    EXPECT_EQ(top.reps, 8) << "7.5 rounds away from zero";
    EXPECT_DOUBLE_EQ(top.progressPct, 1.5);
    // The entry with just reps and the bare number 4 have no weight to read and are dropped, while
    // 0 and -2 stay in their order.
    EXPECT_EQ(top.history, (QList<double>{0, -2})) << "history weights are not filtered by sign";

    // Skipped: a best that is not an object, a weight of 0, no weight; a missing name reads empty.
    const QList<TopLift> some = parseTopLifts({statsJson(R"({"category": "upper_body", "exercises": [
        {"name": "A", "best": [80]}, {"name": "B", "best": {"weight": 0}}, {"name": "C", "best": {"reps": 5}},
        {"best": {"weight": "42,5", "date": "nope"}}, 7]})")});
    ASSERT_EQ(some.size(), 1);
    EXPECT_EQ(some.first().name, QString());
    EXPECT_DOUBLE_EQ(some.first().weight, 42.5);
    EXPECT_EQ(some.first().reps, 0);
    EXPECT_FALSE(some.first().date.has_value());
    EXPECT_EQ(some.first().category, QStringLiteral("upper_body"));

    // A list or a text of another JSON type fails the whole read (the provider then keeps its last list).
    for (const char* wrong : {R"({"category": "upper_body", "exercises": {"a": 1}})",
                              R"({"category": 3, "exercises": []})",
                              R"({"category": "lower_body", "exercises": [{"name": 5, "best": {"weight": 50}}]})",
                              R"({"category": "lower_body", "exercises": [{"name": "x", "best": {"weight": 50}, "history": {}}]})"}) {
        SCOPED_TRACE(wrong);
        // The exception type matters as well as the throw. Compare the case above, where a "best"
        // of the wrong type loses one lift and the rest of the list is still read.
        EXPECT_THROW(parseTopLifts({statsJson(wrong)}), json::JsonTypeError);
    }
}

// --- statistics ------------------------------------------------------------------------------------

TEST(ProgressStats, AveragesAndTheWeeklyRateComeFromTheCalendarDays) {
    // The week is anchored on the last weigh-in and not on the present day. Counted back from 30
    // March it would hold none of these February points.
    const QList<TimePoint> feb = statsPoints({{QDate(2026, 2, 1), 80.0}, {QDate(2026, 2, 3), 79.6}, {QDate(2026, 2, 10), 79.0}});
    const WeightStats s = computeWeightStats(feb, std::nullopt, std::nullopt, std::nullopt, kToday);
    EXPECT_DOUBLE_EQ(*s.avg7, 79.0) << "the 7 days up to 10 February start on the 4th";
    ASSERT_TRUE(s.ratePerWeek);
    // With days 0, 2 and 9 the slope is -4.667 / 44.667 = -0.1045 kg a day, times 7 = -0.7313. The
    // end points alone would give -1 / 9 * 7 = -0.778, outside the tolerance.
    EXPECT_NEAR(*s.ratePerWeek, -0.7313, 0.0005) << "the least-squares slope, not the end points";
    EXPECT_DOUBLE_EQ(*s.first, 80.0);
    EXPECT_NEAR(*s.change, -1.0, 1e-9);
    EXPECT_EQ(s.lastDate, QDate(2026, 2, 10));
    EXPECT_EQ(s.count, 3);

    // The 7 days cross a month's end.
    const WeightStats turn = computeWeightStats(
        statsPoints({{QDate(2026, 2, 24), 82}, {QDate(2026, 2, 26), 80}, {QDate(2026, 3, 3), 79}}), {}, {}, {}, kToday);
    // Seven days up to 3 March begin on 25 February, so the 82 of the 24th stays out: (80 + 79) /
    // 2 = 79.5.
    EXPECT_DOUBLE_EQ(*turn.avg7, 79.5);

    // Across the daylight-saving change of 29 March: 27, 28 and 30 March span three days, so there is a rate.
    const WeightStats dst = computeWeightStats(
        statsPoints({{QDate(2026, 3, 27), 70.6}, {QDate(2026, 3, 28), 70.5}, {QDate(2026, 3, 30), 70.2}}), {}, {}, {}, kToday);
    // In a zone that changes its clocks these midnights are 71 hours apart. Whole days taken from
    // elapsed hours would come to two, which is too short a span for a rate, as the next case
    // shows.
    EXPECT_TRUE(dst.ratePerWeek.has_value());

    // Two weigh-ins two days apart: a change, no rate, not enough data unless the goal is reached.
    const QList<TimePoint> two = statsPoints({{QDate(2026, 3, 1), 71}, {QDate(2026, 3, 3), 70.8}});
    const WeightStats short2 = computeWeightStats(two, 65.0, {}, {}, kToday);
    EXPECT_TRUE(short2.change.has_value());
    EXPECT_FALSE(short2.ratePerWeek.has_value());
    EXPECT_EQ(short2.projection.kind, ProjectionKind::notEnoughData);
    // At 70.8 kg the goal of 70.6 is 0.2 away, so "reached" is decided before the missing rate is
    // looked at.
    EXPECT_EQ(computeWeightStats(two, 70.6, {}, {}, kToday).projection.kind, ProjectionKind::reached);
}

TEST(ProgressStats, ProgressTowardTheGoalBmiAndTheProfileFallback) {
    // Progress is the covered share of the way from the first weight to the goal: 80 to 75 with a
    // goal of 70 is 5 / 10 = 0.5. Moving away would give -0.2 and is held at 0; ending 1 kg past
    // the goal gives 0 too, not 1. When the first weight equals the goal there is no distance to
    // divide by, so closeness decides: 0.2 kg off gives 1, 1 kg off gives 0.
    struct Case {
        const char* name;
        double first;
        double current;
        double goal;
        double progress;
    } cases[] = {
        {"crossed to the other side", 80, 69, 70, 0},
        {"halfway", 80, 75, 70, 0.5},
        {"nearly there", 80, 70.2, 70, 0.98},
        {"moving away", 80, 82, 70, 0},
        {"gaining toward the goal", 60, 63, 66, 0.5},
        {"started at the goal, still there", 70, 70.2, 70, 1},
        {"started at the goal, left it", 70, 71, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeightStats s = computeWeightStats(statsPoints({{QDate(2026, 3, 1), c.first}, {QDate(2026, 3, 20), c.current}}),
                                                 c.goal, {}, {}, kToday);
        ASSERT_TRUE(s.goalProgress);
        EXPECT_NEAR(*s.goalProgress, c.progress, 1e-9);
    }

    // Heights are centimetres and count from 100 to 250, both ends included; outside that there is
    // no figure. For 175 the sum is 70 / 1.75² = 22.857.
    struct Bmi {
        std::optional<double> height;
        std::optional<double> bmi;
    } bmis[] = {{99, std::nullopt}, {251, std::nullopt}, {std::nullopt, std::nullopt}, {175, 22.857}, {100, 70}, {250, 11.2}};
    for (const Bmi& b : bmis) {
        SCOPED_TRACE(b.height.value_or(-1));
        const WeightStats s = computeWeightStats(statsPoints({{QDate(2026, 3, 1), 70}}), {}, b.height, {}, kToday);
        // Both sides must agree on having a value before the next line reads them, since an empty
        // optional may not be dereferenced.
        ASSERT_EQ(s.bmi.has_value(), b.bmi.has_value());
        if (b.bmi) { EXPECT_NEAR(*s.bmi, *b.bmi, 0.001); }
    }

    // No weigh-in: the profile's weight, measured from the present day.
    const WeightStats profile = computeWeightStats({}, 76.0, 180, 80.0, kToday);
    EXPECT_EQ(profile.current, std::optional<double>(80.0));
    EXPECT_FALSE(profile.first || profile.change || profile.avg7 || profile.lastDate);
    EXPECT_EQ(profile.count, 0);
    EXPECT_NEAR(*profile.goalProgress, 0.0, 1e-9);
    EXPECT_EQ(profile.projection.kind, ProjectionKind::notEnoughData);

    const WeightStats nothing = computeWeightStats({}, std::nullopt, 170, std::nullopt, kToday);
    // A height without any weight gives no BMI.
    EXPECT_FALSE(nothing.current || nothing.goalProgress || nothing.bmi);
    // A missing goal is reported ahead of a missing weight; the next line adds a goal and the
    // answer becomes notEnoughData.
    EXPECT_EQ(nothing.projection.kind, ProjectionKind::noGoal);
    EXPECT_EQ(computeWeightStats({}, 60.0, 170, std::nullopt, kToday).projection.kind, ProjectionKind::notEnoughData);
}

// Days are the remaining kilograms over the weekly rate, times 7: 10 / 0.5 * 7 = 140. A rate of
// 0.05 still counts as movement and takes 1400 days, which is too slow, while 0.04 is already
// flat. The 0.3 kg case has no rate, so being at the goal must be tested before the rate.
TEST(ProgressStats, TheProjectionOfEachKind) {
    const QDate base(2026, 1, 10);
    struct Case {
        const char* name;
        std::optional<double> current;
        std::optional<double> goal;
        std::optional<double> rate;
        ProjectionKind kind;
        std::optional<QDate> date;
    } cases[] = {
        {"no goal", 80, std::nullopt, -0.5, ProjectionKind::noGoal, std::nullopt},
        {"no weight", std::nullopt, 70, -0.5, ProjectionKind::notEnoughData, std::nullopt},
        {"within 0.3 kg", 70.3, 70, std::nullopt, ProjectionKind::reached, std::nullopt},
        {"no rate", 80, 70, std::nullopt, ProjectionKind::notEnoughData, std::nullopt},
        {"140 days", 80, 70, -0.5, ProjectionKind::toward, base.addDays(140)},
        {"gaining, 56 days", 60, 64, 0.5, ProjectionKind::toward, base.addDays(56)},
        {"1400 days", 80, 70, -0.05, ProjectionKind::tooSlow, std::nullopt},
        {"almost still", 80, 70, -0.04, ProjectionKind::flat, std::nullopt},
        {"the wrong way", 80, 70, 0.5, ProjectionKind::away, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeightProjection p = projectWeight(c.current, base, c.goal, c.rate);
        EXPECT_EQ(p.kind, c.kind);
        // A date belongs to the toward kind alone; the other kinds must leave it empty.
        EXPECT_EQ(p.date, c.date);
    }
    // The toward day counts on the calendar from the last weigh-in.
    const WeightStats s = computeWeightStats(statsPoints({{QDate(2026, 1, 1), 81.0}, {QDate(2026, 1, 15), 80.0}}), 70.0, {}, {},
                                             kToday);
    EXPECT_EQ(s.projection.kind, ProjectionKind::toward);
    EXPECT_EQ(s.projection.date, QDate(2026, 1, 15).addDays(140));
}

// --- texts -----------------------------------------------------------------------------------------

class ProgressTexts : public ::testing::Test {
protected:
    // Language and role are global to the process, so a test that switched to English would change
    // the texts of whichever test runs next.
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
    }
    // Nothing switches back within a test, so Italian expectations have to come before this call.
    static void english() {
        AppLang::setRoleSilently(QStringLiteral("client"));
        AppLang::setLanguage(QStringLiteral("en"));
    }
};

// Weights round to one decimal and lose a zero decimal: 100.95 becomes 101,0 and shows as 101.
TEST_F(ProgressTexts, NumbersAndDays) {
    const struct {
        double kg;
        const char* text;
    } kgs[] = {{72, "72 kg"}, {72.46, "72,5 kg"}, {72.04, "72 kg"}, {0.04, "0 kg"}, {100.95, "101 kg"}};
    for (const auto& k : kgs) EXPECT_EQ(formatKg(k.kg), QString::fromUtf8(k.text)) << k.kg;
    const struct {
        double value;
        int decimals;
        const char* text;
    } signs[] = {{0.04, 1, "0,0"}, {-0.04, 1, "0,0"}, {-1.25, 2, "\u22121,25"}, {1.2, 1, "+1,2"}, {6.94, 0, "+7"}, {-0.4, 0, "0"}};
    for (const auto& s : signs) EXPECT_EQ(signedText(s.value, s.decimals), QString::fromUtf8(s.text)) << s.value;

    // Yesterday across the night the clocks go forward is still yesterday.
    const struct {
        QDate day;
        QDate today;
        const char* text;
    } days[] = {{QDate(2026, 3, 29), QDate(2026, 3, 30), "ieri"}, {QDate(2026, 3, 30), QDate(2026, 3, 30), "oggi"},
                {QDate(2026, 4, 2), QDate(2026, 3, 30), "oggi"},  {QDate(2026, 3, 28), QDate(2026, 3, 30), "28 mar"},
                {QDate(2025, 10, 25), QDate(2025, 10, 26), "ieri"}, {QDate(2025, 12, 31), QDate(2026, 1, 1), "ieri"}};
    for (const auto& d : days) EXPECT_EQ(relativeDay(d.day, d.today), QString::fromUtf8(d.text)) << d.day.toString().toStdString();
    EXPECT_EQ(shortDate(QDate(2026, 1, 5)), QStringLiteral("5 gen"));
    // The second argument is the current year; the year is written out just when the date falls in
    // another one.
    EXPECT_EQ(longDate(QDate(2026, 1, 5), 2026), QStringLiteral("5 gennaio"));
    EXPECT_EQ(longDate(QDate(2025, 12, 28), 2026), QStringLiteral("28 dicembre 2025"));
    english();
    EXPECT_EQ(shortDate(QDate(2026, 1, 5)), QStringLiteral("5 Jan"));
    EXPECT_EQ(longDate(QDate(2026, 5, 8), 2026), QStringLiteral("8 May"));
    EXPECT_EQ(relativeDay(QDate(2026, 3, 29), QDate(2026, 3, 30)), QStringLiteral("yesterday"));
}

TEST_F(ProgressTexts, TheSentenceOfEachProjection) {
    // Italian elides the article before a vowel sound, hence "l'8" and "l'11" but "il 12". The
    // 2027 date also shows its year, because the current year passed below is 2026.
    const struct {
        WeightProjection p;
        std::optional<double> goal;
        const char* text;
    } cases[] = {
        {{ProjectionKind::noGoal, {}}, std::nullopt, "Imposta un obiettivo e qui vedi quando ci arrivi."},
        {{ProjectionKind::notEnoughData, {}}, 60.5, "Servono almeno due pesate a qualche giorno di distanza per stimare quando arrivi a 60,5 kg."},
        {{ProjectionKind::reached, {}}, 60, "Sei al tuo obiettivo di 60 kg: ora si tratta di restarci."},
        {{ProjectionKind::toward, QDate(2026, 5, 12)}, 60, "A questo ritmo raggiungi 60 kg verso il 12 maggio."},
        {{ProjectionKind::toward, QDate(2026, 5, 8)}, 60, "A questo ritmo raggiungi 60 kg verso l'8 maggio."},
        {{ProjectionKind::toward, QDate(2027, 1, 11)}, 60, "A questo ritmo raggiungi 60 kg verso l'11 gennaio 2027."},
        {{ProjectionKind::tooSlow, {}}, 60, "Vai verso 60 kg, ma a questo ritmo servirebbero più di due anni."},
        {{ProjectionKind::flat, {}}, 60, "Il peso è stabile: per arrivare a 60 kg serve un cambio di passo."},
        {{ProjectionKind::away, {}}, 60, "Al ritmo attuale ti stai allontanando da 60 kg."},
    };
    for (const auto& c : cases) EXPECT_EQ(projectionSentence(c.p, c.goal, 2026), QString::fromUtf8(c.text));
    english();
    EXPECT_EQ(projectionSentence({ProjectionKind::toward, QDate(2026, 5, 8)}, 60, 2026),
              QStringLiteral("At this pace you'll reach 60 kg around 8 May."));
    // The kind's name is an identifier and not a translated text: it equals the enumerator even
    // with English switched on.
    EXPECT_EQ(projectionKindName(ProjectionKind::tooSlow), QStringLiteral("tooSlow"));
}

}  // namespace
