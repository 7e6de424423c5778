// What the course form opens with, sends and shows apart from its views: the
// state read from a course map, the exact course body, the day order, the
// repetition presets and summaries, the capacity, grace and time rules, the
// accepted audio names with their content types, the drop summary, the
// course types, and the exercise picker's filter, entries and moves.

#include "screens/courses/course_form_model.h"

#include "config/course_icons.h"
#include "l10n/app_lang.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace cf = course_form;

namespace {

// A literal that does not parse gives an empty object instead of an error, so a typo in a test's
// JSON shows up as a course with default values.
QJsonObject courseJson(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A null course stands for a new one and takes the preset room; a course map, even an empty one,
// is read as it is. The table gives one odd input per row and checks just the fields that input
// touches.
TEST(CourseFormState, OpensFromTheCourseMapOrTheDefaults) {
    const cf::FormState fresh = cf::FormState::fromCourse(std::nullopt, QStringLiteral("room-2"));
    EXPECT_EQ(fresh.timeSlot, "09:00");
    EXPECT_EQ(fresh.courseType, "yoga");
    EXPECT_EQ(fresh.customIcon, "boxing");
    EXPECT_EQ(fresh.duration, 60);
    EXPECT_TRUE(fresh.waitlistEnabled && fresh.requiresBooking && !fresh.isShared);
    // The three optionals are tested for being set, not for their value: an unset capacity means
    // unlimited and an unset end means the course goes on.
    EXPECT_FALSE(fresh.maxCapacity || fresh.recurrenceEnd || fresh.trainerId);
    EXPECT_EQ(fresh.facilityId, std::optional<QString>("room-2"));

    // The check is a function rather than an expected value because the rows look at fields of
    // different types.
    struct Case {
        const char* what;
        const char* course;
        std::function<void(const cf::FormState&)> check;
    };
    const QList<Case> cases{
        {"day_of_week alone", R"({"day_of_week": 4})", [](const cf::FormState& s) { EXPECT_EQ(s.selectedDays, QList<int>{4}); }},
        {"days_of_week wins", R"({"day_of_week": 2, "days_of_week": [0, 3]})",
         [](const cf::FormState& s) { EXPECT_EQ(s.selectedDays, (QList<int>{0, 3})); }},
        {"grace truncated", R"({"access_grace_after_minutes": 7.9})", [](const cf::FormState& s) { EXPECT_EQ(s.accessGraceAfter, 7); }},
        {"unknown icon", R"({"course_type": "custom", "custom_type_icon": "rocket"})",
         [](const cf::FormState& s) { EXPECT_EQ(s.customIcon, "boxing"); }},
        {"known icon", R"({"custom_type_icon": "swimming"})", [](const cf::FormState& s) { EXPECT_EQ(s.customIcon, "swimming"); }},
        {"video file trailer", R"({"trailer_url": "  https://cdn.example.it/promo.MP4 "})",
         [](const cf::FormState& s) {
             // The address is trimmed and its ending is matched without regard to case, so ".MP4"
             // counts as a video file. A file goes to the uploaded trailer and leaves the link box
             // empty.
             EXPECT_EQ(s.trailerUrl, std::optional<QString>("https://cdn.example.it/promo.MP4"));
             EXPECT_TRUE(s.trailerLink.isEmpty());
         }},
        {"watch link trailer", R"({"trailer_url": "https://www.youtube.com/watch?v=abc"})",
         [](const cf::FormState& s) {
             // The same key feeds the other field here: an address that is not a video file
             // belongs in the link box. Filling both would leave two sources for one trailer.
             EXPECT_FALSE(s.trailerUrl);
             EXPECT_EQ(s.trailerLink, "https://www.youtube.com/watch?v=abc");
         }},
        {"unreadable end", R"({"recurrence_end_date": "presto"})", [](const cf::FormState& s) { EXPECT_FALSE(s.recurrenceEnd); }},
        {"end as date-time", R"({"recurrence_end_date": "2027-07-31T00:00:00"})",
         [](const cf::FormState& s) { EXPECT_EQ(s.recurrenceEnd, QDate(2027, 7, 31)); }},
        {"no facility of its own", R"({"name": "Yoga"})", [](const cf::FormState& s) { EXPECT_FALSE(s.facilityId); }},
        {"ids as text", R"({"trainer_id": 12, "facility_id": 5, "max_capacity": 14})",
         [](const cf::FormState& s) {
             // Ids become text even when the map carries numbers, so 12 is kept as "12", while the
             // capacity stays a number.
             EXPECT_EQ(s.trainerId, std::optional<QString>("12"));
             EXPECT_EQ(s.facilityId, std::optional<QString>("5"));
             EXPECT_EQ(s.maxCapacity, std::optional<int>(14));
         }},
        {"flags that are not flags", R"({"waitlist_enabled": "no", "requires_booking": false, "is_shared": 1})",
         [](const cf::FormState& s) {
             // A value that is not a JSON boolean leaves the default standing: "no" keeps the
             // waitlist on and 1 keeps sharing off. The real false for booking is taken.
             EXPECT_TRUE(s.waitlistEnabled);
             EXPECT_FALSE(s.requiresBooking);
             EXPECT_FALSE(s.isShared);
         }},
        {"copies of the lists", R"({"music_links": [{"url": "u"}, 3], "exercises": [{"name": "Squat"}]})",
         [](const cf::FormState& s) {
             // The list holds an object and the number 3; the number is dropped, so one link is
             // left.
             EXPECT_EQ(s.musicLinks.size(), 1);
             EXPECT_EQ(s.exercises.value(0).value("name"), "Squat");
         }},
    };
    for (const Case& c : cases) {
        // The trace puts the row's name in a failure message, which would otherwise point at the
        // lambda alone.
        SCOPED_TRACE(c.what);
        // Editing never takes the preset facility.
        c.check(cf::FormState::fromCourse(courseJson(c.course), std::nullopt));
    }
}

// One state is carried through two bodies, so the second half also shows that values set for a
// built-in type do not leak into a custom one, and the other way round.
TEST(CourseFormState, BodyOfABuiltInAndOfACustomCourse) {
    cf::FormState s = cf::FormState::fromCourse(std::nullopt);
    s.name = QStringLiteral(" Pilates ");
    // Days count from 0 for Monday. The list keeps the order of the taps: 2, then 0, then 4 added
    // and removed, which leaves [2, 0] and not a sorted [0, 2].
    s.toggleDay(2);  // Wednesday
    s.toggleDay(0);  // then Monday
    s.toggleDay(4);
    s.toggleDay(4);  // a second tap takes Friday off again
    s.timeSlot = QStringLiteral("18:30");
    s.duration = 45;
    s.toggleCapacity();
    s.trailerLink = QStringLiteral("  https://youtu.be/x ");
    // The entry's type is "mp3" even though this track is an M4A; the body below expects it that
    // way, and the extension lives on in the title and address.
    s.musicLinks.append(cf::audioEntry("Track.M4A", "https://s/x.m4a"));
    s.exercises.append(QJsonObject{{"name", "Roll up"}, {"sets", 3}, {"reps", 10}, {"duration", 60}, {"video_id", ""}});
    // The first flag decides whether the trainer key is sent, the second whether the facility key
    // is. With false and true the body has a null facility and no trainer key at all.
    const QJsonObject body = s.body(false, true);
    // Comparing whole objects also catches a key too many or too few. The name is sent with its
    // blanks, whereas the trailer link is trimmed.
    EXPECT_EQ(body, courseJson(R"({"name": " Pilates ", "description": "", "course_type": "yoga", "custom_type_label": null,
        "custom_type_icon": null, "recurrence_end_date": null, "days_of_week": [2, 0], "time_slot": "18:30",
        "duration": 45, "is_shared": false, "facility_id": null, "max_capacity": 20, "waitlist_enabled": true,
        "requires_booking": true, "access_grace_after_minutes": 0,
        "music_links": [{"title": "Track.M4A", "filename": "Track.M4A", "url": "https://s/x.m4a", "type": "mp3"}],
        "exercises": [{"name": "Roll up", "sets": 3, "reps": 10, "duration": 60, "video_id": ""}],
        "trailer_url": "https://youtu.be/x"})"));
    EXPECT_FALSE(body.contains("trainer_id")) << "no trainer list, no key";

    s.courseType = QStringLiteral("custom");
    s.customIcon = QStringLiteral("kids");
    s.customLabel = QStringLiteral("   ");
    s.toggleCapacity();  // back to unlimited
    // The link typed earlier is still in the state, so the expected trailer below shows that an
    // uploaded file wins over a link.
    s.trailerUrl = QStringLiteral("https://s/trailer.mp4");
    s.pickEnd(QDate(2027, 1, 5));
    // Both flags are turned round: now the trainer is sent as null and the facility key is left
    // out.
    const QJsonObject custom = s.body(true, false);
    // A missing key reads as undefined, which is not equal to null in Qt. The comparison therefore
    // proves that the key is sent with an explicit null.
    EXPECT_EQ(custom.value("custom_type_label"), QJsonValue(QJsonValue::Null)) << "a blank label is no label";
    EXPECT_EQ(custom.value("custom_type_icon"), "kids");
    EXPECT_EQ(custom.value("max_capacity"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(custom.value("trainer_id"), QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(custom.contains("facility_id"));
    EXPECT_EQ(custom.value("trailer_url"), "https://s/trailer.mp4");
    EXPECT_EQ(custom.value("recurrence_end_date"), "2027-01-05");
    // The type shown by the form follows the same rule as the body: the blank label falls back to
    // the standard word, while the chosen icon is kept.
    EXPECT_EQ(s.type().label, QStringLiteral("Personalizzato"));
    EXPECT_EQ(s.type().iconName, CourseCustomIcons::of(QStringLiteral("kids")));
}

// The day is passed in rather than read from the system clock, so the sums below give the same
// dates whenever the test runs.
TEST(CourseFormState, RepetitionChipsAndSummaries) {
    const QDate today(2026, 11, 30);
    cf::FormState s = cf::FormState::fromCourse(std::nullopt);
    EXPECT_EQ(cf::repeatSummary(s, today), QStringLiteral("Ogni settimana, senza data di fine"));
    EXPECT_EQ(cf::dateChipLabel(s), QStringLiteral("Fino a una data"));
    EXPECT_EQ(cf::scheduleSummary(s), QString::fromUtf8("0 giorni · 60 min"));

    s.choosePreset(1, today);  // "3 mesi": day 30 + 91 of November
    // The preset counts days, not calendar months: 30 November plus 31 is 31 December, plus 62 is
    // 31 January, plus 90 is 28 February, and plus 91 is 1 March.
    EXPECT_EQ(s.recurrenceEnd, QDate(2027, 3, 1));
    EXPECT_FALSE(cf::dateChipSelected(s)) << "a preset does not light the date chip";
    s.toggleDay(1);
    // Just the start of the text is compared, which leaves the wording of the date itself out of
    // this test. One day also takes the singular "giorno".
    EXPECT_TRUE(cf::scheduleSummary(s).startsWith(QString::fromUtf8("1 giorno · 60 min · fino al ")));
    EXPECT_TRUE(cf::repeatSummary(s, today).startsWith(QStringLiteral("Ogni settimana fino al ")));

    // A course that ended: the date chip lit, the summary in the past tense.
    s.pickEnd(QDate(2026, 10, 1));
    EXPECT_TRUE(cf::dateChipSelected(s));
    // Picking a date by hand clears the preset chosen above; otherwise two chips would be lit for
    // one end date.
    EXPECT_FALSE(s.repeatPreset);
    EXPECT_TRUE(cf::repeatSummary(s, today).startsWith(QStringLiteral("Corso concluso il ")));
    EXPECT_TRUE(cf::dateChipLabel(s).startsWith(QStringLiteral("Fino al ")));
    // The picker starts 30 days on when the end lies behind; never after its last day.
    EXPECT_EQ(cf::endPickerRange(s, today).initial, today.addDays(30));
    s.pickEnd(today.addDays(2000));
    // An end 2000 days away lies past the last day the picker offers, 1095 days from today, so the
    // starting day is pulled back to that limit.
    const cf::EndPickerRange far = cf::endPickerRange(s, today);
    EXPECT_EQ(far.last, today.addDays(1095));
    EXPECT_EQ(far.initial, far.last);
    // Both the date and the preset have to go, since either one left behind would still mark the
    // course as ending.
    s.repeatWithoutEnd();
    EXPECT_FALSE(s.recurrenceEnd || s.repeatPreset);
}

TEST(CourseFormState, SmallInputsKeepTheirRules) {
    cf::FormState s;
    struct Grace {
        const char* typed;
        int stored;
    };
    // The rows share one state, so their order matters: "2.5" is not taken and expects the 20 that
    // the row before it left. Empty text stores 0, and blanks around a number are ignored.
    s.accessGraceAfter = 5;
    for (const Grace& g : {Grace{"15", 15}, {"", 0}, {"-3", 0}, {"dieci", 0}, {" 20 ", 20}, {"2.5", 20}}) {
        s.applyGraceText(QString::fromUtf8(g.typed));
        EXPECT_EQ(s.accessGraceAfter, g.stored) << g.typed;
    }
    // The steppers stop at their ends; a value off the step moves by the step.
    EXPECT_EQ(cf::stepped(15, -15, 15, 180), 15);
    EXPECT_EQ(cf::stepped(180, 15, 15, 180), 180);
    // The step is added to the value as it is, without snapping to a multiple of 15: 50 gives 65
    // and 35, not 60 and 45.
    EXPECT_EQ(cf::stepped(50, 15, 15, 180), 65);
    EXPECT_EQ(cf::stepped(50, -15, 15, 180), 35);
    EXPECT_EQ(cf::stepped(500, 1, 1, 500), 500);
    EXPECT_EQ(cf::stepped(1, -1, 1, 500), 1);
    // "Limitato" gives 20 places, "Illimitato" none.
    s.toggleCapacity();
    EXPECT_EQ(s.maxCapacity, std::optional<int>(20));
    s.toggleCapacity();
    EXPECT_FALSE(s.maxCapacity);
    // The time field.
    EXPECT_EQ(cf::pickerStart(QStringLiteral("9:5")), QTime(9, 5));
    EXPECT_EQ(cf::timeText(cf::pickerStart(QStringLiteral("9:5"))), QStringLiteral("09:05"));
    // Each of these falls back to 09:00: no text, no colon, letters, an hour out of range, and
    // three parts instead of two. Single digits such as "9:5" do pass.
    for (const char* bad : {"", "0930", "ab:10", "25:00", "10:30:00"}) EXPECT_EQ(cf::pickerStart(QString::fromLatin1(bad)), QTime(9, 0)) << bad;
}

// The checks run from the name to the room, and each step below mends just the problem reported
// before it, so the next answer shows what is looked at next.
TEST(CourseFormState, SavingIsRefusedBeforeAnythingIsSent) {
    const QList<QJsonObject> rooms{QJsonObject{{"id", 7}, {"name", "Sala corsi A"}}};
    cf::FormState s;
    // A name with no text and a name of blanks are told apart, because the form answers them
    // differently: the first keeps the button off, the second shows a message on saving.
    EXPECT_EQ(cf::saveBlock(s, {}), cf::SaveBlock::emptyName);
    s.name = QStringLiteral("   ");
    EXPECT_EQ(cf::saveBlock(s, {}), cf::SaveBlock::blankName);
    s.name = QStringLiteral("Yoga");
    EXPECT_EQ(cf::saveBlock(s, {}), cf::SaveBlock::none);
    // The same state passes with an empty room list and is refused with one room, so a room is
    // required just where there is one to choose.
    EXPECT_EQ(cf::saveBlock(s, rooms), cf::SaveBlock::noFacility);
    s.facilityId = QStringLiteral("7");
    EXPECT_EQ(cf::saveBlock(s, rooms), cf::SaveBlock::none);
    EXPECT_TRUE(cf::needsOwnerApproval(false, "trainer"));
    // Neither an owner nor staff needs approval, and the first argument set to true lifts it for a
    // trainer too.
    EXPECT_FALSE(cf::needsOwnerApproval(false, "owner") || cf::needsOwnerApproval(false, "staff") || cf::needsOwnerApproval(true, "trainer"));
    // A blank name counts as missing and the trimmed username steps in; with neither, the generic
    // word is used.
    EXPECT_EQ(cf::trainerLabel(QJsonObject{{"name", " "}, {"username", " giulia.r "}}), "giulia.r");
    EXPECT_EQ(cf::trainerLabel(QJsonObject{}), "Trainer");
}

// Three answers are checked per path, as they can differ: "cover.png" is refused yet keeps its
// extension "png", and its content type still falls back to "audio/mpeg".
TEST(CourseFormMedia, AcceptedAudioAndContentTypes) {
    struct Case {
        const char* path;
        bool accepted;
        const char* ext;
        const char* type;
    };
    for (const Case& c : {Case{"/tmp/a/Track.M4A", true, "m4a", "audio/mp4"}, {"warmup.MP3", true, "mp3", "audio/mpeg"},
                          {"x.wav", true, "wav", "audio/wav"}, {"x.ogg", true, "ogg", "audio/ogg"},
                          {"voce.opus", true, "opus", "audio/opus"}, {"clip.webm", true, "webm", "audio/webm"},
                          {"/music/senzapunto", false, "mp3", "audio/mpeg"}, {"cover.png", false, "png", "audio/mpeg"},
                          {"/a.mp3/readme", false, "mp3", "audio/mpeg"}, {"song.flac", false, "flac", "audio/mpeg"}}) {
        // The extension comes from the file name alone: in "/a.mp3/readme" the dot belongs to the
        // folder, so the file is refused and gets the default "mp3".
        EXPECT_EQ(cf::isAcceptedAudio(QString::fromLatin1(c.path)), c.accepted) << c.path;
        EXPECT_EQ(cf::audioExtension(QString::fromLatin1(c.path)), QString::fromLatin1(c.ext)) << c.path;
        EXPECT_EQ(cf::audioContentType(cf::audioExtension(QString::fromLatin1(c.path))), QString::fromLatin1(c.type)) << c.path;
    }
    EXPECT_EQ(cf::trailerContentType(cf::trailerExtension("promo.MOV")), "video/quicktime");
    EXPECT_EQ(cf::trailerContentType(cf::trailerExtension("promo.avi")), "video/x-msvideo");
    EXPECT_EQ(cf::trailerContentType(cf::trailerExtension("promo")), "video/mp4");
    EXPECT_EQ(cf::trailerExtension("promo"), "mp4");
    // With no failures the noun "file" is written out; with failures it is dropped. The participle
    // follows the count of uploads, but "falliti" stays plural even for 1.
    EXPECT_EQ(cf::dropSummary(1, 0), "1 file caricato");
    EXPECT_EQ(cf::dropSummary(3, 0), "3 file caricati");
    EXPECT_EQ(cf::dropSummary(2, 1), "2 caricati, 1 falliti");
    EXPECT_EQ(cf::dropSummary(1, 2), "1 caricato, 2 falliti");
}

TEST(CourseTypes, BuiltInCustomAndUnknown) {
    QStringList keys;
    for (const CourseType& t : builtInCourseTypes()) keys << t.key;
    EXPECT_EQ(keys, (QStringList{"yoga", "pilates", "hiit", "dance", "spin", "strength", "stretch", "cardio"}));
    EXPECT_EQ(courseTypeOf(QStringLiteral("spin")).label, "Spinning");
    EXPECT_EQ(courseTypeOf(QStringLiteral("spin")).color, QColor(0xFF22C55E));
    // An unknown or missing type is shown as yoga, so a caller gets a usable type in both cases.
    EXPECT_EQ(courseTypeOf(QStringLiteral("zumba")).key, "yoga");
    EXPECT_EQ(courseTypeOf(std::nullopt).key, "yoga");
    // Icon and label fall back separately: the unknown icon becomes "boxing" and the blank label
    // the standard word.
    const CourseType custom = courseTypeOf(QStringLiteral("custom"), QStringLiteral("nope"), QStringLiteral(" "));
    EXPECT_EQ(custom.label, "Personalizzato");
    EXPECT_EQ(custom.iconName, CourseCustomIcons::of(QStringLiteral("boxing")));
    EXPECT_EQ(custom.color, QColor(0xFF84CC16));
    EXPECT_EQ(courseTypeOf(QStringLiteral("custom"), QStringLiteral("music"), QStringLiteral(" Zumba ")).label, "Zumba");
    EXPECT_EQ(CourseCustomIcons::entries().size(), 15);
    // Icon keys are matched with their case, so "Boxing" is not the known "boxing".
    EXPECT_TRUE(CourseCustomIcons::contains("seniors") && !CourseCustomIcons::contains("Boxing"));
}

TEST(ExercisePickerModel, FilterSearchEntriesAndMoves) {
    // Groups are written in mixed case and one exercise has none, which tells the filter's rules
    // apart: "cardio" must find rows 0 and 3, and Plank must turn up under "all".
    cf::ExerciseLibraryIndex index({QJsonObject{{"name", "Squat"}, {"muscle_group", "Cardio"}},
                                    QJsonObject{{"name", "Front squat"}, {"muscle_group", "yoga"}},
                                    QJsonObject{{"name", "Plank"}},
                                    QJsonObject{{"name", "Affondi"}, {"muscle_group", "cardio"}, {"video_id", 44}}});
    // The expected rows are positions in the whole library, not in the filtered list, which lets a
    // caller look an item up directly.
    struct Case {
        const char* filter;
        const char* query;
        std::vector<int> rows;
    };
    // Filter and search must both match, and both ignore case: "SQU" finds rows 0 and 1, and
    // adding "cardio" leaves row 0.
    for (const Case& c : {Case{"all", "", {0, 1, 2, 3}}, {"cardio", "", {0, 3}}, {"all", "SQU", {0, 1}}, {"cardio", "squ", {0}},
                          {"yoga", "plank", {}}, {"warmup", "", {}}}) {
        EXPECT_EQ(index.filter(QString::fromLatin1(c.filter), QString::fromLatin1(c.query)), c.rows) << c.filter << " " << c.query;
    }
    index.append(QJsonObject{{"name", "Squat jump"}, {"muscle_group", "cardio"}});
    // The appended exercise gets position 4 and is found at once by group and by name; "Front
    // squat" is left out for its group.
    EXPECT_EQ(index.filter("cardio", "squat"), (std::vector<int>{0, 4}));

    // An entry takes the name, default numbers and the video id as text. The muscle group stays in
    // the library.
    EXPECT_EQ(cf::exerciseEntryOf(index.items().at(3)),
              (QJsonObject{{"name", "Affondi"}, {"sets", 3}, {"reps", 10}, {"duration", 60}, {"video_id", "44"}}));
    const QJsonObject bare{{"name", "Plank"}};
    EXPECT_EQ(cf::entryNumber(bare, "sets"), 3);
    EXPECT_EQ(cf::entryNumber(bare, "reps"), 10);
    EXPECT_EQ(cf::entryNumber(bare, "duration"), 60);
    EXPECT_EQ(cf::typedNumber("", 10), 10);
    EXPECT_EQ(cf::typedNumber("12", 10), 12);
    // Text that is not a number as a whole is refused, so "1x" gives the fallback 60 and not 1.
    EXPECT_EQ(cf::typedNumber("1x", 60), 60);

    const auto names = [](const QList<QJsonObject>& l) {
        QStringList out;
        for (const QJsonObject& e : l) out << e.value("name").toString();
        return out;
    };
    QList<QJsonObject> list{QJsonObject{{"name", "1"}}, QJsonObject{{"name", "2"}}, QJsonObject{{"name", "3"}}};
    // The target is a gap counted before the entry is taken out: with three entries, 0 is above
    // the first and 3 is below the last.
    cf::moveEntry(list, 0, 3);  // the first below the last
    EXPECT_EQ(names(list), (QStringList{"2", "3", "1"}));
    cf::moveEntry(list, 2, 0);
    EXPECT_EQ(names(list), (QStringList{"1", "2", "3"}));
    // Gap 2 lies directly under entry 1, so the entry would land where it already is and the order
    // holds.
    cf::moveEntry(list, 1, 2);  // onto its own place
    EXPECT_EQ(names(list), (QStringList{"1", "2", "3"}));
    // A source outside the list is ignored; the call must neither change the list nor read past
    // its end.
    cf::moveEntry(list, 7, 0);
    EXPECT_EQ(list.size(), 3);
}

}  // namespace
