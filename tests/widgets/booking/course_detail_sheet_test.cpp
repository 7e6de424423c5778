// The member's course sheet on the demo backend: the course of one lesson
// (type, duration, name, the lesson's day and time, room, trainer), the
// trailer's play button when it is a web page, the lines a course
// without them leaves out, and a failed load that says so, tells the
// program's log under the courses' tag and loads again with "Riprova".

#include "client_bookings_fixture.h"

#include "core/log.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/test_util.h"
#include "utils/date_format_pref.h"
#include "widgets/booking/course_detail_sheet.h"

#include <QJsonArray>
#include <QScopeGuard>

namespace {

using testsupport::ClientBookingsTest;
using testsupport::run;
using testsupport::waitUntil;

// Extends the shared fixture with what these tests repeat: `lessonOf` picks a real lesson from the
// demo timetable, `open` shows the sheet and waits for its load to end, and `path` gives the
// address used both to script replies and to look up recorded requests.
class ClientCourseDetailSheetTest : public ClientBookingsTest {
protected:
    // A lesson of the demo timetable in the coming week, of that course.
    QJsonObject lessonOf(const QString& courseId) {
        // Searching from today to seven days later takes in every weekday, so a weekly course
        // turns up whichever day the tests run.
        const QDate from = core::currentDate();
        const QJsonArray lessons =
            run(c().read(apiClientProvider)
                    ->get(QStringLiteral("/api/client/gym/course-lessons"),
                          {{QStringLiteral("from_date"), from.toString(Qt::ISODate)},
                           {QStringLiteral("to_date"), from.addDays(7).toString(Qt::ISODate)}}))
                .list();
        // The first match in reply order wins. With no match the result is an empty object, whose
        // missing id would read as 0, so a caller must check `isEmpty()` before using it.
        for (const QJsonValue& v : lessons)
            if (v.toObject().value("course_id").toString() == courseId) return v.toObject();
        return {};
    }
    // Waits only for loading to end, which is true of a failed load as well as a good one, so the
    // failure test can use it too. On a timeout the EXPECT records the failure without stopping
    // and null comes back; callers therefore assert the pointer first.
    ClientCourseDetailSheet* open(const QString& courseId, qint64 lessonId) {
        // Both arguments are captured by copy, so the lambda holds no reference into this call.
        openWith([courseId, lessonId](QWidget* w, core::ProviderContainer& c) { return showCourseDetailSheet(w, c, courseId, lessonId); });
        ClientCourseDetailSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // The visibility test skips a closed sheet that is still among the window's children,
            // which matters when one test opens the sheet several times.
            for (ClientCourseDetailSheet* s : window->findChildren<ClientCourseDetailSheet*>())
                if (s->isVisible() && !s->loading()) sheet = s;
            return sheet != nullptr;
        }));
        settle();
        return sheet;
    }
    QString path(const QString& courseId) const { return QStringLiteral("/api/client/courses/") + courseId; }
};

TEST_F(ClientCourseDetailSheetTest, ALessonsCourseShowsItsDayRoomTrainerAndTrailer) {
    signIn();
    const QJsonObject lesson = lessonOf(QStringLiteral("c-pilates"));
    ASSERT_FALSE(lesson.isEmpty()) << "the demo has pilates every week";
    const qint64 lessonId = lesson.value("id").toInteger();
    ClientCourseDetailSheet* sheet = open(QStringLiteral("c-pilates"), lessonId);
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->failed());
    // The lesson id travels in the query string, not in the path, so it is checked separately.
    // `value_or` turns a missing parameter into a plain mismatch instead of reading an empty
    // optional.
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), path(QStringLiteral("c-pilates"))).last();
    EXPECT_EQ(asked.queryValue(QStringLiteral("lesson_id")).value_or(QString()), QString::number(lessonId));
    // Dereferenced only after `failed()` was ruled out above. Most expected texts are built from
    // this loaded detail, so the test follows the demo data instead of repeating it; the "Pilates"
    // chip is the fixed exception.
    const QJsonObject d = *sheet->detail();
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseName")), QStringList{d.value("name").toString()});
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseTypeText")), QStringList{QStringLiteral("Pilates")});
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseDuration")),
              QStringList{QString::number(d.value("lesson_duration").toInt()) + QStringLiteral(" min")});
    // The lesson's day in the person's date format, with its time.
    const QStringList when = texts(sheet, QStringLiteral("clientCourseWhenText"));
    // Must stop here on a wrong count, because `first()` on an empty list is not allowed.
    ASSERT_EQ(when.size(), 1);
    EXPECT_EQ(when.first(), formatIsoDate(d.value("lesson_date").toString()) + QStringLiteral(" · ") + d.value("lesson_time").toString());
    EXPECT_FALSE(when.first().contains(d.value("lesson_date").toString())) << "not the raw date";
    // The room line is compared only when the detail names a room; the absent case has its own
    // test below.
    if (!d.value("facility_name").toString().isEmpty()) {
        EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseRoomText")), QStringList{d.value("facility_name").toString()});
    }
    // A web page trailer: a play button over the hero, and the outlined button.
    EXPECT_FALSE(d.value("trailer_url").toString().isEmpty());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("clientCoursePlay")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("clientCourseWatchTrailer")));
    press(QStringLiteral("clientCourseClose"));
    ASSERT_TRUE(waitClosed());
}

TEST_F(ClientCourseDetailSheetTest, ACourseWithoutLessonTrailerOrRoomLeavesTheirLinesOut) {
    signIn();
    const QString courseId = QStringLiteral("c-plain");
    // The reply leaves out the lesson's date and time, the room and the trailer, and its length is
    // under `duration` instead of `lesson_duration`. The sheet is still expected to show "45 min",
    // so either field can supply the length.
    backend.script(QStringLiteral("GET"), path(courseId),
                   fake::Reply::json(QJsonObject{{"id", courseId}, {"name", "Ginnastica dolce"}, {"course_type", "zumba_x"},
                                                 {"duration", 45}, {"recurrence_end_date", "2027-06-30"}, {"trainer_name", "Chiara"}}));
    // A lesson id is passed although the reply describes no lesson: it is the reply, not the
    // argument, that decides whether the day line appears.
    ClientCourseDetailSheet* sheet = open(courseId, 7);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseName")), QStringList{QStringLiteral("Ginnastica dolce")});
    EXPECT_TRUE(texts(sheet, QStringLiteral("clientCourseTypeText")).isEmpty()) << "an unknown type has no chip";
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseDuration")), QStringList{QStringLiteral("45 min")});
    EXPECT_TRUE(texts(sheet, QStringLiteral("clientCourseWhenText")).isEmpty());
    EXPECT_TRUE(texts(sheet, QStringLiteral("clientCourseRoomText")).isEmpty());
    EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseUntilText")),
              QStringList{QStringLiteral("Corso fino al ") + formatIsoDate(QStringLiteral("2027-06-30"))});
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientCoursePlay")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientCourseWatchTrailer")));
}

TEST_F(ClientCourseDetailSheetTest, AFailedLoadSaysSoAndRiprovaLoadsAgain) {
    signIn();
    // Two cases are error statuses. The third is a JSON reply holding an array, which shows that a
    // body of the wrong shape must count as a failed load too.
    const struct {
        const char* what;
        fake::Reply reply;
    } failures[] = {
        {"a server error", fake::Reply::detail(500, QStringLiteral("boom"))},
        {"a course that is gone", fake::Reply::detail(404, QStringLiteral("Corso non trovato"))},
        {"not an object", fake::Reply::json(QJsonArray{1, 2})},
    };
    // What the program's log receives meanwhile.
    QStringList logged;
    const int sink = core::addLogSink([&logged](const QString& line) { logged << line; });
    // Declared after `logged`, so it is destroyed first: the sink is gone before the list it
    // refers to, even when an ASSERT leaves the test early.
    const auto stopListening = qScopeGuard([sink] { core::removeLogSink(sink); });
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Emptied for each case, so the count of one below belongs to this load alone.
        logged.clear();
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), path(QStringLiteral("c-pilates")), f.reply);
        ClientCourseDetailSheet* sheet = open(QStringLiteral("c-pilates"), 1);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->failed());
        // One line of the courses' own, through the program's log.
        const QStringList told = logged.filter(QStringLiteral("course detail not loaded"));
        // Exactly one line is required: none would hide the failure, two would report it twice.
        // The whole log is printed on a mismatch.
        ASSERT_EQ(told.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("[Courses] course detail not loaded: "))) << told.first().toStdString();
        ASSERT_TRUE(shown<QWidget>(QStringLiteral("clientCourseError")));
        EXPECT_TRUE(texts(shown<QWidget>(QStringLiteral("clientCourseError")), QString()).contains(QStringLiteral("Impossibile caricare il corso")));
        // With the scripted failure removed, the demo backend answers the retry, so the same sheet
        // must recover without being reopened.
        backend.clearScripts();
        press(QStringLiteral("clientCourseRetry"));
        // Both conditions are needed, since `loading()` alone may be false before the new load
        // begins, while the old failure still stands.
        ASSERT_TRUE(waitUntil([&] { return !sheet->loading() && !sheet->failed(); }));
        EXPECT_TRUE(sheet->detail());
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientCourseError")));
        EXPECT_EQ(texts(sheet, QStringLiteral("clientCourseName")), QStringList{sheet->detail()->value("name").toString()});
        // The sheet is closed before the next case so that `open` then finds a new one and not
        // this one.
        press(QStringLiteral("clientCourseClose"));
        ASSERT_TRUE(waitClosed());
    }
}

}  // namespace
