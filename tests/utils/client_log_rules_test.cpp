// The texts of the trainer's client panel: day labels, the set table by
// metric type, the last load of an exercise, prescriptions, note ages and
// the notes grid, the assessment date and the form's numbers.

#include "utils/client_log_rules.h"

#include "utils/date_format_pref.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace cl = client_log;

namespace {

TEST(ClientLogRules, DayLabelsOfTheHistoryAndTheUpcomingList) {
    const QDate today(2026, 3, 30);  // a Monday, the day after the change to summer time in Europe
    struct Case {
        const char* date;
        const char* it;
        const char* en;
    };
    // The English flag changes only weekday and month names; "Oggi" and "Ieri" stay the same in
    // both columns. Days are compared as dates: where summer time began on 29 March, that day had
    // 23 hours, and dividing elapsed hours by 24 would give 0 days instead of 1. A text that is no
    // date comes back unchanged.
    for (const Case& c : {Case{"2026-03-30", "Oggi", "Oggi"}, Case{"2026-03-30T06:15:00Z", "Oggi", "Oggi"},
                          Case{"2026-03-29T23:30:00", "Ieri", "Ieri"}, Case{"2026-03-28", "Sab 28 Mar", "Sat 28 Mar"},
                          Case{"2026-01-05", "Lun 5 Gen", "Mon 5 Jan"}, Case{"2026-04-02", "Gio 2 Apr", "Thu 2 Apr"},
                          Case{"ieri sera", "ieri sera", "ieri sera"}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(cl::dayCardLabel(QString::fromUtf8(c.date), today, false), QString::fromUtf8(c.it));
        EXPECT_EQ(cl::dayCardLabel(QString::fromUtf8(c.date), today, true), QString::fromUtf8(c.en));
    }
    // This label takes no "today", so even the next day is named by its weekday. The expected text
    // is put together with formatIsoDate, so the check holds whichever date format that function
    // gives.
    EXPECT_EQ(cl::upcomingDateLabel(QStringLiteral("2026-03-31")),
              QStringLiteral("mar ") + formatIsoDate(QStringLiteral("2026-03-31")));
    EXPECT_EQ(cl::upcomingDateLabel(QStringLiteral("domani")), QStringLiteral("domani"));
}

TEST(ClientLogRules, SetTableColumnsAndCellsByMetricType) {
    struct Case {
        std::optional<QString> metric;
        QStringList columns;
    };
    // An absent metric counts as weight_reps, but an unknown one gets no columns at all. The
    // column titles are more than headings: setCells takes the same strings to choose which field
    // goes into each cell.
    const QList<Case> cases{{std::nullopt, {"Peso", "Reps"}},
                            {QStringLiteral("weight_reps"), {"Peso", "Reps"}},
                            {QStringLiteral("weight"), {"Peso", "Reps"}},
                            {QStringLiteral("duration"), {"Durata"}},
                            {QStringLiteral("distance"), {"Distanza"}},
                            {QStringLiteral("duration_distance"), {"Durata", "Distanza"}},
                            {QStringLiteral("swim_laps"), {}}};
    for (const Case& c : cases) EXPECT_EQ(cl::setColumns(c.metric), c.columns) << c.metric.value_or("absent").toStdString();

    // Weights use a decimal comma and drop an empty fraction (62,5 kg but 100 kg), while distances
    // keep one decimal, so 3 becomes 3,0 km. Minutes are rounded, 12.6 to 13. Repetitions may be
    // stored as text or as a number. A missing field shows "--", not zero.
    const QJsonObject set{{"weight", 62.5}, {"reps", "8"}, {"duration", 12.6}, {"distance", 3}};
    EXPECT_EQ(cl::setCells(set, {"Peso", "Reps", "Durata", "Distanza"}), (QStringList{"62,5 kg", "8", "13 min", "3,0 km"}));
    EXPECT_EQ(cl::setCells(QJsonObject{{"weight", 100}, {"reps", 10}}, {"Peso", "Reps"}), (QStringList{"100 kg", "10"}));
    EXPECT_EQ(cl::setCells(QJsonObject(), {"Peso", "Reps", "Durata", "Distanza"}), (QStringList{"--", "--", "--", "--"}));
    // Only 1 takes the singular; 0 goes with the plural.
    EXPECT_EQ(cl::countWord(1, "sessione", "sessioni"), QStringLiteral("1 sessione"));
    EXPECT_EQ(cl::countWord(0, "sessione", "sessioni"), QStringLiteral("0 sessioni"));
}

// Builds one logged exercise with a set for each weight. The repetitions are fixed at 8 because
// only the weights matter to the load.
QJsonObject logExercise(const char* name, QList<double> weights) {
    QJsonArray sets;
    for (double w : weights) sets.append(QJsonObject{{"weight", w}, {"reps", 8}});
    return {{"exercise_name", QString::fromUtf8(name)}, {"sets", sets}};
}

TEST(ClientLogRules, LastLoadIsTheNewestLoggedWeightOfTheSameName) {
    // The log runs from newest to oldest, and names match without regard to case or outer spaces.
    // For "panca piana" the entry of the 29th wins: its 0 is left out, giving 60–70, and the 90 of
    // the 25th is not mixed in. The squat of the 29th has only a 0, so the 27th answers, and its
    // two equal weights collapse to "80 kg" rather than a range.
    const QJsonArray log{
        QJsonObject{{"date", "2026-03-29"}, {"exercises", QJsonArray{logExercise("Panca Piana ", {60, 70, 0}), logExercise("Squat", {0})}}},
        QJsonObject{{"date", "2026-03-27"}, {"exercises", QJsonArray{logExercise("squat", {80, 80}), logExercise("Stacco", {100, 120.5})}}},
        QJsonObject{{"date", "2026-03-25"}, {"exercises", QJsonArray{logExercise("Panca piana", {90})}}},
    };
    EXPECT_EQ(cl::lastLoggedWeight(log, QStringLiteral("panca piana")), std::optional<QString>(QString::fromUtf8("60–70 kg")));
    EXPECT_EQ(cl::lastLoggedWeight(log, QStringLiteral("  SQUAT")), std::optional<QString>(QStringLiteral("80 kg")))
        << "the newest matching exercise without a weight above 0 gives way to an older one";
    EXPECT_EQ(cl::lastLoggedWeight(log, QStringLiteral("Stacco")), std::optional<QString>(QString::fromUtf8("100–120,5 kg")));
    EXPECT_EQ(cl::lastLoggedWeight(log, QStringLiteral("Rematore")), std::nullopt);
    // A blank name is trimmed to nothing and must match no exercise.
    EXPECT_EQ(cl::lastLoggedWeight(log, QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(cl::lastLoggedWeight(QJsonArray(), QStringLiteral("Squat")), std::nullopt);
}

TEST(ClientLogRules, PrescriptionAndRestOfAPlannedExercise) {
    struct Case {
        QJsonObject exercise;
        std::optional<QString> chip;
    };
    const QString x = QString::fromUtf8(" × ");
    // A strength exercise needs both sets and repetitions, or there is no chip. Cardio shows its
    // minutes, with the sets in front only when there are any above zero. The limits differ too:
    // strength figures stop at the 64-bit bounds, the cardio set count at the 32-bit maximum, and
    // a hugely negative cardio count is left out.
    const QList<Case> cases{
        {{{"name", "Panca"}, {"sets", 4}, {"reps", 8}}, QStringLiteral("4") + x + QStringLiteral("8")},
        {{{"name", "Panca"}, {"sets", 4}, {"reps", " 8-10 "}}, QStringLiteral("4") + x + QStringLiteral("8-10")},
        {{{"name", "Panca"}, {"sets", 4}}, std::nullopt},
        {{{"name", "Panca"}, {"sets", 4}, {"reps", ""}}, std::nullopt},
        {{{"name", "Panca"}, {"reps", 8}}, std::nullopt},
        {{{"name", "Tapis roulant"}, {"is_cardio", true}, {"duration_min", 20}}, QStringLiteral("20 min")},
        {{{"name", "Tapis roulant"}, {"is_cardio", true}, {"duration_min", 20}, {"sets", 3}}, QStringLiteral("3") + x + QStringLiteral("20 min")},
        // Figures no integer holds are clamped, never wrapped to a negative one.
        {{{"name", "Panca"}, {"sets", 1e300}, {"reps", -1e300}}, QStringLiteral("9223372036854775807") + x + QStringLiteral("-9223372036854775808")},
        {{{"name", "Tapis roulant"}, {"is_cardio", true}, {"duration_min", 20}, {"sets", 1e300}},
         QStringLiteral("2147483647") + x + QStringLiteral("20 min")},
        {{{"name", "Tapis roulant"}, {"is_cardio", true}, {"duration_min", 20}, {"sets", -1e300}}, QStringLiteral("20 min")},
    };
    for (const Case& c : cases) EXPECT_EQ(cl::prescriptionText(c.exercise), c.chip) << QJsonDocument(c.exercise).toJson().toStdString();
    EXPECT_EQ(cl::restText(QJsonObject{{"rest", 90}}), std::optional<QString>(QStringLiteral("90s")));
    EXPECT_EQ(cl::restText(QJsonObject()), std::nullopt);
    EXPECT_EQ(cl::restText(QJsonObject{{"rest", 1e300}}), std::optional<QString>(QStringLiteral("9223372036854775807s")));
    EXPECT_EQ(cl::restText(QJsonObject{{"rest", -1e300}}), std::optional<QString>(QStringLiteral("-9223372036854775808s")));
    // An array counts by its length and an object by its keys, so days marked "rest" count as
    // well. Any other kind of value gives 0 days.
    EXPECT_EQ(cl::scheduleDayCount(QJsonArray{1, 2, 3}), 3);
    EXPECT_EQ(cl::scheduleDayCount(QJsonObject{{"1", "rest"}, {"2", "rest"}}), 2);
    EXPECT_EQ(cl::scheduleDayCount(QJsonValue("x")), 0);
}

TEST(ClientLogRules, NoteAgesAndTheNotesGrid) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    struct Case {
        qint64 minutesAgo;
        const char* label;
    };
    // Ages are cut down to the whole unit: 1439 minutes is still 23h, 1440 is 1g, and 50 hours is
    // 2g because 50 / 24 is cut to 2.
    for (const Case& c : {Case{0, "0m fa"}, Case{59, "59m fa"}, Case{60, "1h fa"}, Case{23 * 60 + 59, "23h fa"}, Case{24 * 60, "1g fa"},
                          Case{50 * 60, "2g fa"}}) {
        // Since now is in UTC, the ISO text ends in Z, and the age does not depend on the time
        // zone of the machine.
        const QString at = now.addSecs(-c.minutesAgo * 60).toString(Qt::ISODate);
        EXPECT_EQ(cl::noteAge(at, now), QString::fromUtf8(c.label)) << c.minutesAgo;
    }
    // Unlike dayCardLabel, which hands back a text it cannot read, the age of an unreadable time
    // is empty.
    EXPECT_EQ(cl::noteAge(QJsonValue(), now), QString());
    EXPECT_EQ(cl::noteAge(QStringLiteral("ieri"), now), QString());

    // Each pair of widths sits on either side of a boundary: 640 brings the second column, 960 the
    // third, and wider panels stay at three.
    for (auto [width, columns] : {std::pair{100, 1}, std::pair{639, 1}, std::pair{640, 2}, std::pair{959, 2}, std::pair{960, 3}, std::pair{4000, 3}})
        EXPECT_EQ(cl::notesColumns(width), columns) << width;
    // Each inner list is a column holding note indexes. Notes are dealt across the columns in
    // turn, index modulo column count: with three columns note 3 goes back to column 0 and note 4
    // to column 1, so reading along the rows keeps their order.
    EXPECT_EQ(cl::notesGridColumns(5, 3), (QList<QList<int>>{{0, 3}, {1, 4}, {2}}));
    EXPECT_EQ(cl::notesGridColumns(2, 1), (QList<QList<int>>{{0, 1}}));
}

TEST(ClientLogRules, AssessmentDateAndFormNumbers) {
    // Only a full year, month and day is rearranged; a shorter or free text stays as stored, and a
    // missing date is empty.
    EXPECT_EQ(cl::fmtAssessmentDate(QStringLiteral("2024-03-05")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(cl::fmtAssessmentDate(QStringLiteral("5 marzo")), QStringLiteral("5 marzo"));
    EXPECT_EQ(cl::fmtAssessmentDate(QStringLiteral("2024-03")), QStringLiteral("2024-03"));
    EXPECT_EQ(cl::fmtAssessmentDate(QJsonValue()), QString());

    struct Shown {
        QJsonValue stored;
        const char* text;
    };
    // A number stored as text is normalised like a real one, "72.50" to 72.5, while text that is
    // no number stays visible as it is.
    for (const Shown& s : {Shown{175, "175"}, Shown{175.0, "175"}, Shown{72.5, "72.5"}, Shown{QStringLiteral("72.50"), "72.5"},
                           Shown{QStringLiteral("alto"), "alto"}, Shown{QJsonValue(), ""}, Shown{QJsonValue(QJsonValue::Null), ""}})
        EXPECT_EQ(cl::numText(s.stored), QString::fromUtf8(s.text)) << s.text;

    struct Sent {
        const char* typed;
        QJsonValue sent;
    };
    // The form accepts a decimal comma and outer spaces. An empty field and "1,2,3" both go out as
    // null, so a cleared field is never mistaken for a measured 0.
    for (const Sent& s : {Sent{"72,5", 72.5}, Sent{" 175 ", 175}, Sent{"", QJsonValue(QJsonValue::Null)},
                          Sent{"1,2,3", QJsonValue(QJsonValue::Null)}, Sent{"80.0", 80}}) {
        EXPECT_EQ(cl::parseFormNumber(QString::fromUtf8(s.typed)), s.sent) << s.typed;
    }
    EXPECT_EQ(QJsonDocument(QJsonArray{cl::parseFormNumber(QStringLiteral("175"))}).toJson(QJsonDocument::Compact), QByteArray("[175]"))
        << "a whole number goes out without a fraction";
}

}  // namespace
