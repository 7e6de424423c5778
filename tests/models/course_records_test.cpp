// The readers of course and lesson maps and of the courses bundle: every
// default, the lesson's fallbacks to its course, whatever a bundle of the
// wrong types still holds, and the bodies of the lesson card's requests.

#include "models/course_records.h"

#include "core/json.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace cr = course_records;

namespace {

// The lesson below leaves out its type, status, start and name, so the first checks go through the
// fallbacks to the course or to a fixed text.
TEST(CourseRecords, LessonAndCourseReaders) {
    const QJsonObject course{{"id", 42}, {"course_type", "pilates"}, {"status", "pending"}, {"day_of_week", 2}};
    // The id and the count are texts here, while the course has a numeric id: the readers must
    // accept both forms.
    const QJsonObject lesson{{"id", "1301"}, {"course_id", 42}, {"date", "2026-03-04"}, {"participant_count", "7"}};
    EXPECT_EQ(cr::lessonCourseType(lesson, course), std::optional<QString>(QStringLiteral("pilates")))
        << "a lesson without a type takes its course's";
    EXPECT_EQ(cr::lessonCourseType(QJsonObject{{"course_type", "yoga"}}, course), std::optional<QString>(QStringLiteral("yoga")));
    EXPECT_EQ(cr::lessonCourseStatus(lesson, course), std::optional<QString>(QStringLiteral("pending")));
    // Without a course the status stays unknown. The default "active" belongs to courseStatus,
    // which reads a course that is there but has no status.
    EXPECT_EQ(cr::lessonCourseStatus(lesson, std::nullopt), std::nullopt);
    EXPECT_EQ(cr::lessonStart(lesson), std::nullopt) << "shown as --:--";
    EXPECT_EQ(cr::lessonCourseName(lesson), QStringLiteral("Corso"));
    EXPECT_EQ(cr::courseName(QJsonObject{{"name", 12}}), QStringLiteral("Corso")) << "a name of another type reads as missing";
    EXPECT_EQ(cr::courseStatus(QJsonObject{}), QStringLiteral("active"));
    EXPECT_EQ(cr::lessonParticipants(lesson), 7);
    EXPECT_EQ(cr::lessonParticipants(QJsonObject{}), 0);
    // Null means that no capacity is given, whereas 0 in the next check is a real value and must
    // not be taken for missing.
    EXPECT_EQ(cr::lessonCapacity(QJsonObject{{"max_capacity", QJsonValue::Null}}), std::nullopt);
    EXPECT_EQ(cr::lessonCapacity(QJsonObject{{"max_capacity", 0}}), std::optional<int>(0));
    EXPECT_EQ(cr::lessonDate(lesson), QDate(2026, 3, 4));
    // Failure shows as an invalid QDate here, not as an empty optional, so callers have to ask
    // isValid().
    EXPECT_FALSE(cr::lessonDate(QJsonObject{{"date", "4 marzo"}}).isValid());
    EXPECT_EQ(cr::idText(QJsonValue(42)), QStringLiteral("42"));
    // An id that is neither text nor number becomes an empty text.
    EXPECT_EQ(cr::idText(QJsonValue(QJsonArray{1})), QString());
    EXPECT_EQ(cr::lessonIdNumber(QJsonValue(QStringLiteral("1301"))), std::optional<qint64>(1301));
    EXPECT_EQ(cr::lessonIdNumber(QJsonValue(QStringLiteral("abc"))), std::nullopt);
    const struct {
        QJsonValue id;
        std::optional<qint64> whole;
    } wholeIds[] = {{QJsonValue(1301), 1301},         {QJsonValue(QStringLiteral(" 42 ")), 42}, {QJsonValue(1), 1},
                    {QJsonValue(12.5), std::nullopt}, {QJsonValue(QStringLiteral("12.5")), std::nullopt},
                    {QJsonValue(0), std::nullopt},    {QJsonValue(QStringLiteral("0")), std::nullopt},
                    {QJsonValue(-3), std::nullopt},   {QJsonValue(QStringLiteral("-3")), std::nullopt},
                    {QJsonValue(), std::nullopt},     {QJsonValue(QStringLiteral("+7")), std::nullopt}};
    // A whole id is 1 or more, as number or text. Blanks around it are allowed, so " 42 " gives
    // 42, but fractions, zero, negative values, null and a leading plus sign are refused.
    for (const auto& w : wholeIds) EXPECT_EQ(cr::wholeLessonId(w.id), w.whole) << json::textOf(w.id).toStdString();
    // Just the JSON value true counts; the text "true" and the number 1 do not.
    EXPECT_TRUE(cr::isTrue(QJsonValue(true)));
    EXPECT_FALSE(cr::isTrue(QJsonValue(QStringLiteral("true"))));
    EXPECT_FALSE(cr::isTrue(QJsonValue(1)));

    struct Days {
        QJsonObject course;
        QList<int> days;
    };
    // A list of days wins over the single day, which is why day 1 is absent from the second
    // result. In that list "x" is dropped and 9 comes out as 2. The text "0,2" is no list, so the
    // single day 3 is used.
    for (const Days& c : {Days{course, {2}}, {{{"days_of_week", QJsonArray{0, 4, "x", 9}}, {"day_of_week", 1}}, {0, 4, 2}},
                          {{{"days_of_week", "0,2"}, {"day_of_week", 3}}, {3}}, {{}, {}}})
        EXPECT_EQ(cr::courseDaysOfWeek(c.course), c.days);

    EXPECT_EQ(cr::listedLessonTime(QJsonObject{{"start_time", "18:30"}}), QStringLiteral("18:30"));
    // When both keys are there, "time" goes before "start_time".
    EXPECT_EQ(cr::listedLessonTime(QJsonObject{{"time", "09:00"}, {"start_time", "18:30"}}), QStringLiteral("09:00"));
    // The key is the id as text, so 42 and "42" meet in one entry and the later course replaces
    // the earlier one.
    const auto byId = cr::coursesById({course, QJsonObject{{"id", "42"}, {"name", "Dopo"}}});
    EXPECT_EQ(byId.size(), 1);
    EXPECT_EQ(byId.value("42").value("name"), QJsonValue("Dopo"));
}

TEST(CourseRecords, BundleOfWrongTypesKeepsWhatReads) {
    struct Case {
        const char* name;
        QJsonObject json;
        // The second row expects 12, 31, 0 and 78: the text "12" is converted, 31.9 is cut and not
        // rounded, and true counts as no number.
        cr::CorsiOverview overview;
        // List items that are not objects are skipped, but an empty object counts. Of the five
        // lessons in the third row, two remain.
        int lessons;
        int courses;
    };
    const QList<Case> cases{
        {"empty", {}, {}, 0, 0},
        {"numbers as texts and decimals",
         {{"overview", QJsonObject{{"total_courses", "12"}, {"sessions_this_week", 31.9}, {"enrollments_this_week", true},
                                   {"fill_rate_percent", 78}}}},
         {12, 31, 0, 78}, 0, 0},
        {"lists holding other things", {{"lessons", QJsonArray{QJsonObject{{"id", 1}}, 3, "x", QJsonArray{}, QJsonObject{}}},
                                        {"courses", QJsonArray{QJsonValue::Null, QJsonObject{{"id", "c"}}}}},
         {}, 2, 1},
        {"wrong types everywhere", {{"overview", QJsonArray{1, 2}}, {"lessons", QJsonObject{{"id", 1}}}, {"courses", "none"}}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A part of the wrong type falls back to its default without spoiling the others, so the
        // reader always returns a bundle here.
        const cr::CorsiBundle b = cr::CorsiBundle::fromJson(c.json);
        EXPECT_EQ(b.overview, c.overview);
        EXPECT_EQ(b.lessons.size(), c.lessons);
        EXPECT_EQ(b.courses.size(), c.courses);
    }
}

TEST(CourseRecords, RequestBodiesOfTheLessonCard) {
    // Empty texts leave their keys out of the body altogether.
    EXPECT_EQ(cr::lessonCompletionBody(3, QString(), QString()), (QJsonObject{{"engagement_level", 3}}));
    // The count typed as text is sent as a number, while the notes keep their outer blanks.
    EXPECT_EQ(cr::lessonCompletionBody(4, "12", " Ottima energia "),
              (QJsonObject{{"engagement_level", 4}, {"attendee_count", 12}, {"notes", " Ottima energia "}}))
        << "texts as typed";
    // A count that was typed but cannot be read is sent as null. The key stays, unlike with an
    // empty field.
    EXPECT_EQ(cr::lessonCompletionBody(5, "dodici", QString()),
              (QJsonObject{{"engagement_level", 5}, {"attendee_count", QJsonValue::Null}}));
    // The hour is padded to two digits and the minutes are zero: 7 gives "07:00".
    EXPECT_EQ(cr::lessonHourBody(7), (QJsonObject{{"time", "07:00"}}));
    EXPECT_EQ(cr::lessonHourBody(18), (QJsonObject{{"time", "18:00"}}));
}

}  // namespace
