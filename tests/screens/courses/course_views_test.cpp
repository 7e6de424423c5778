// What the course views show from the values they are given: the review
// box by status and viewer, a participant's state, the lesson view's day
// line and type label, the course's schedule line and the live class's
// countdown text and Spotify test.

#include "screens/courses/course_detail_sheet.h"
#include "screens/courses/course_review.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/live_class_view.h"
#include "screens/courses/single_lesson_view.h"

#include "utils/date_format_pref.h"

#include <QApplication>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Each row pairs a status and note with what the viewer may do. A pending course offers two
// buttons to a viewer who can approve and none to one who can only resubmit, and the body text
// changes too. A rejected one offers the single resend button only where canResubmit is set. The
// last row shows that an unknown status gets the rejected texts, not the pending ones.
TEST(CourseViews, TheReviewBoxByStatusAndViewer) {
    struct Case {
        const char* status;
        // A missing note and one of spaces only both lead to the generic body. Real text is
        // trimmed first, so "  Sala occupata  " reads "Motivo: Sala occupata".
        std::optional<QString> note;
        bool canApprove;
        bool canResubmit;
        const char* title;
        const char* body;
        QStringList buttons;
    };
    const QList<Case> cases{
        {"pending", std::nullopt, true, false, "In attesa di approvazione",
         "Un trainer ha creato questo corso. Finché non lo approvi i clienti non lo vedono.", {"Approva", "Non approvare"}},
        {"pending", std::nullopt, false, true, "In attesa di approvazione",
         "Il titolare non ha ancora approvato questo corso: i clienti non lo vedono.", {}},
        {"rejected", QStringLiteral("   "), false, true, "Non approvato", "Questo corso non è stato approvato dal titolare.",
         {"Rimanda al titolare"}},
        {"rejected", QStringLiteral("  Sala occupata  "), true, false, "Non approvato", "Motivo: Sala occupata", {}},
        {"archiviato", std::nullopt, false, false, "Non approvato", "Questo corso non è stato approvato dal titolare.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // No button is pressed here, so the three callbacks can be empty. The expected texts below
        // go through fromUtf8 because some hold accented letters, while the status keys are plain
        // ASCII.
        CourseReviewBox box(QString::fromLatin1(c.status), c.note, c.canApprove, c.canResubmit, {[] {}, [] {}, [] {}});
        EXPECT_EQ(box.titleText(), QString::fromUtf8(c.title));
        EXPECT_EQ(box.bodyText(), QString::fromUtf8(c.body));
        EXPECT_EQ(box.buttonLabels(), c.buttons);
        // Going busy must empty the button list, and leaving it must bring back the same labels in
        // the same order, so the box has to keep its choice of buttons across the switch.
        box.setBusy(true);
        EXPECT_TRUE(box.buttonLabels().isEmpty()) << "a spinner while a decision runs";
        box.setBusy(false);
        EXPECT_EQ(box.buttonLabels(), c.buttons);
    }
}

// The rows fix which field wins when several are set. "attended" beats a pending reconfirmation,
// and a pending reconfirmation beats an earlier reconfirmed_at. An attendee with no status is
// treated like a confirmed one.
TEST(CourseViews, AParticipantsState) {
    struct Case {
        QJsonObject attendee;
        const char* label;
        // Independent of the label: a no-show still holds a place, and among these rows only
        // "waiting" does not.
        bool holdsPlace;
    };
    const QList<Case> cases{
        {{{"status", "attended"}, {"reconfirm_pending", true}}, "presente", true},
        {{{"status", "no_show"}}, "assente", true},
        {{{"status", "confirmed"}, {"reconfirm_pending", true}, {"reconfirmed_at", "2026-01-02T10:00:00"}}, "da confermare", true},
        {{{"reconfirmed_at", "2026-01-02T10:00:00"}}, "confermata", true},
        {{{"status", "confirmed"}}, "attiva", true},
        {{}, "attiva", true},
        {{{"status", "waiting"}}, "in lista d'attesa", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(single_lesson::attendeeStatusLabel(c.attendee), QString::fromUtf8(c.label));
        EXPECT_EQ(single_lesson::holdsPlace(c.attendee), c.holdsPlace) << c.label;
    }
    // Blank and empty names count as absent, so the row falls back to the generic "Cliente".
    const AttendeeRow nameless(QJsonObject{{"name", "  "}, {"username", ""}});
    EXPECT_EQ(nameless.nameText(), QStringLiteral("Cliente"));
    const AttendeeRow named(QJsonObject{{"client_name", "Giulia Ferrari"}});
    EXPECT_EQ(named.nameText(), QStringLiteral("Giulia Ferrari"));
}

TEST(CourseViews, DayLinesLabelsAndSchedules) {
    EXPECT_EQ(single_lesson::dayLine(QStringLiteral("2026-01-05"), QString::fromUtf8("18:00–19:00")),
              QString::fromUtf8("Lunedì 5 Gen · 18:00–19:00"));
    // A time inside the date string is ignored; the hour shown comes from the second argument
    // alone.
    EXPECT_EQ(single_lesson::dayLine(QStringLiteral("2026-01-05T18:00:00"), QStringLiteral("18:00")), QString::fromUtf8("Lunedì 5 Gen · 18:00"));
    // An empty date keeps the separator, and text that is not a date, such as "domani", is passed
    // through unchanged.
    EXPECT_EQ(single_lesson::dayLine(QString(), QStringLiteral("18:00")), QString::fromUtf8(" · 18:00"));
    EXPECT_EQ(single_lesson::dayLine(QStringLiteral("domani"), QStringLiteral("18:00")), QString::fromUtf8("domani · 18:00"));
    EXPECT_EQ(single_lesson::typeLabel(QStringLiteral("strength")), QStringLiteral("Strength"));
    EXPECT_EQ(single_lesson::typeLabel(QStringLiteral("hiit")), QStringLiteral("Hiit"));
    // Underscores become spaces and each word gets a capital. With no type at all the label is
    // "Corso".
    EXPECT_EQ(single_lesson::typeLabel(QStringLiteral("functional_training")), QStringLiteral("Functional Training"));
    EXPECT_EQ(single_lesson::typeLabel(std::nullopt), QStringLiteral("Corso"));

    EXPECT_EQ(course_views::weekdaysText({0, 2, 4}), QStringLiteral("Lun, Mer, Ven"));
    // Days count from 0 for Monday. Numbers outside 0 to 6 still yield a day name instead of being
    // dropped.
    EXPECT_EQ(course_views::weekdaysText({7, -1}), QStringLiteral("Lun, Dom"));
    struct Case {
        QJsonObject course;
        QString line;
    };
    // Without a duration the line assumes 60 minutes, but an empty time_slot drops the minutes as
    // well, even when a duration is given. An empty days_of_week falls back to the single
    // day_of_week, so 4 gives "Ven". The end date is expected through formatIsoDate, so the row
    // does not tie itself to one date format.
    const QList<Case> cases{
        {{{"days_of_week", QJsonArray{0, 2}}, {"time_slot", "18:30"}, {"duration", 45}, {"recurrence_end_date", "2026-06-30"}},
         QString::fromUtf8("Lun, Mer - 18:30 (45 min) · fino al ") + formatIsoDate(QStringLiteral("2026-06-30"))},
        {{{"time_slot", "18:30"}}, QStringLiteral(" - 18:30 (60 min)")},
        {{{"days_of_week", QJsonArray{}}, {"day_of_week", 4}}, QStringLiteral("Ven")},
        {{{"duration", 90}, {"time_slot", ""}}, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(course_detail::scheduleLine(c.course), c.line);
}

TEST(CourseViews, TheCountdownTextAndTheSpotifyTest) {
    EXPECT_EQ(live_class::formatTime(90), QStringLiteral("01:30"));
    EXPECT_EQ(live_class::formatTime(0), QStringLiteral("00:00"));
    // Minutes are not rolled into hours: 6000 / 60 gives 100, and the field simply grows to three
    // digits.
    EXPECT_EQ(live_class::formatTime(6000), QStringLiteral("100:00"));
    EXPECT_EQ(live_class::durationOf(QJsonObject{}), 60);
    EXPECT_EQ(live_class::durationOf(QJsonObject{{"duration", 45}}), 45);
    const auto first = [](const char* type, const char* url) {
        return QList<QJsonObject>{QJsonObject{{"type", type}, {"url", url}}};
    };
    // Both the type and the link must match. Playlist and track links pass, with or without a
    // query string, while an artist link fails, as does a playlist link typed "youtube".
    EXPECT_TRUE(live_class::firstIsSpotify(first("spotify", "https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP")));
    EXPECT_TRUE(live_class::firstIsSpotify(first("spotify", "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC?si=x")));
    EXPECT_FALSE(live_class::firstIsSpotify(first("spotify", "https://open.spotify.com/artist/0OdUWJ0sBjDrqHygGUXeCF")));
    EXPECT_FALSE(live_class::firstIsSpotify(first("youtube", "https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP")));
    EXPECT_FALSE(live_class::firstIsSpotify(first("mp3", "https://cdn.movara.it/brano.mp3")));
    // An empty list has no first item to look at and must give false.
    EXPECT_FALSE(live_class::firstIsSpotify({}));
}

}  // namespace
