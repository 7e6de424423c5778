// The sheet of a moved or cancelled lesson: what it shows for each state
// the backend answers, the time rows before and now, and the two actions
// with their requests; opened by a tapped "lesson_moved" push too.

#include "client_bookings_fixture.h"

#include "l10n/app_lang.h"
#include "providers/push_intents.h"
#include "support/test_util.h"
#include "widgets/booking/lesson_reconfirm_sheet.h"
#include "widgets/shell/notification_intent_listener.h"

namespace {

using testsupport::ClientBookingsTest;
using testsupport::waitUntil;
namespace lr = lesson_reconfirm;

// The id in this path is the one lessonRecord puts in "id" and openSheet hands to the sheet; they
// have to agree, or the scripted answers would not meet the sheet's read.
const QString kLesson = QStringLiteral("/api/client/lessons/4242");

// A lesson at 18:30 on 2026-03-05, changed by the given pairs. insert replaces a key that is
// already there, so {"start_time", "17:30"} moves the lesson, while a QJsonValue() leaves the key
// in place with null. The base has no "user_status": a case that needs an enrolled client has to
// say so.
QJsonObject lessonRecord(std::initializer_list<QPair<QString, QJsonValue>> pairs) {
    QJsonObject o{{"id", 4242},           {"course_name", "Pilates matwork"}, {"course_type", "pilates"},
                  {"trainer_name", "Marco Bianchi"}, {"facility_name", "Sala corsi A"}, {"date", "2026-03-05"},
                  {"start_time", "18:30"}};
    for (const auto& p : pairs) o.insert(p.first, p.second);
    return o;
}

TEST(LessonReconfirm, WhatChangedIsToldFromTheLessonAndTheNotice) {
    // The notice's new day and time (2026-03-04, 17:00) differ on purpose from the record's
    // (2026-03-05, 18:30), so the expected day and time tell which source was used: the lesson's
    // own while it has them, the notice's when both are null.
    const QJsonObject data{{"date", "2026-03-04"}, {"time", "17:00"}, {"old_date", "2026-03-05"}, {"old_time", "17:30"}};
    struct Case {
        const char* name;
        QJsonObject lesson;
        QJsonObject data;
        bool moved;
        bool pending;
        bool canAct;
        QString day;
        QString time;
    } cases[] = {
        {"moved to another time", lessonRecord({{"user_status", "enrolled"}, {"reconfirm_pending", true}}), data, true, true, true,
         "2026-03-05", "18:30"},
        {"the same day, another time", lessonRecord({{"user_status", "enrolled"}}),
         QJsonObject{{"old_date", "2026-03-05"}, {"old_time", "17:30"}}, true, false, true, "2026-03-05", "18:30"},
        {"nothing earlier known", lessonRecord({{"user_status", "enrolled"}}), QJsonObject{}, false, false, true, "2026-03-05", "18:30"},
        {"the old time is the time", lessonRecord({{"user_status", "enrolled"}}),
         QJsonObject{{"old_date", "2026-03-05"}, {"old_time", "18:30"}}, false, false, true, "2026-03-05", "18:30"},
        {"cancelled", lessonRecord({{"user_status", "enrolled"}, {"cancelled", true}, {"reconfirm_pending", true}}), data, true, true,
         false, "2026-03-05", "18:30"},
        {"no longer enrolled", lessonRecord({{"user_status", "cancelled"}, {"reconfirm_pending", true}}), data, true, false, false,
         "2026-03-05", "18:30"},
        {"the day and time from the notice", lessonRecord({{"date", QJsonValue()}, {"start_time", QJsonValue()}, {"user_status", "enrolled"}}),
         data, true, false, true, "2026-03-04", "17:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lr::Facts f = lr::factsOf(c.lesson, c.data);
        // Moved follows from the old day and time against those shown: 17:30 against 18:30 on the
        // same day is a move, 18:30 against 18:30 is none, and without an old time there is
        // nothing to compare.
        EXPECT_EQ(f.moved, c.moved);
        // The record's reconfirm_pending counts just while the client is enrolled: with
        // user_status "cancelled" it is true in the record and false here.
        EXPECT_EQ(f.pending, c.pending);
        // Acting needs an enrolled client and a lesson that still takes place. The cancelled
        // lesson shows that this is apart from pending, which stays true there.
        EXPECT_EQ(f.canAct, c.canAct);
        EXPECT_EQ(f.day, c.day);
        EXPECT_EQ(f.time, c.time);
    }
    EXPECT_EQ(lr::humanDate(QStringLiteral("2026-03-05")), QStringLiteral("Giovedì 5 mar"));
    // Text that is no ISO date comes back as it was given.
    EXPECT_EQ(lr::humanDate(QStringLiteral("giovedì prossimo")), QStringLiteral("giovedì prossimo"));
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(lr::humanDate(QStringLiteral("2026-03-05")), QStringLiteral("Thursday 5 Mar"));
    // The language outlives this test, and the sheet tests below compare Italian texts. The checks
    // before this line are EXPECTs, so a failed one still lets it run.
    AppLang::setLanguage(QStringLiteral("it"));
}

class LessonReconfirmSheetTest : public ClientBookingsTest {
protected:
    void SetUp() override {
        ClientBookingsTest::SetUp();
        signIn();
    }
    // Opens the sheet and returns it once its lesson has been read, so the answer to the GET has
    // to be scripted before the call. If no sheet shows in time the failure is recorded and the
    // result is null, which is why callers wrap the call in ASSERT_TRUE.
    LessonReconfirmSheet* openSheet(const QJsonObject& data) {
        openWith([data](QWidget* w, core::ProviderContainer& c) { return showLessonReconfirmSheet(w, c, data, 4242); });
        LessonReconfirmSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = shown<LessonReconfirmSheet>(QStringLiteral("lessonReconfirmSheet"))) && !sheet->loading(); }));
        settle();
        return sheet;
    }
};

TEST_F(LessonReconfirmSheetTest, EachStateOfTheLessonShowsItsNoteAndItsButtons) {
    // Against this old time the record's 18:30 is a move and gives two rows. The "confirmed" case
    // sets start_time to 17:30, equal to the old time, and so gets the single "QUANDO" row.
    const QJsonObject data{{"old_date", "2026-03-05"}, {"old_time", "17:30"}};
    struct Case {
        const char* name;
        QJsonObject lesson;
        QString tag;
        // Empty means that no note is expected and the confirmed badge is looked for instead.
        QString note;
        bool confirm;
        bool cancel;
        QString close;
        QStringList labels;
    } cases[] = {
        {"waiting for the confirmation", lessonRecord({{"user_status", "enrolled"}, {"reconfirm_pending", true}}),
         QStringLiteral("ORARIO CAMBIATO"), QStringLiteral("Il trainer ha spostato questa lezione. Vuoi restare iscritto al nuovo orario?"),
         true, true, QStringLiteral("Decido dopo"), {QStringLiteral("PRIMA"), QStringLiteral("ADESSO")}},
        {"confirmed", lessonRecord({{"user_status", "enrolled"}, {"start_time", "17:30"}}), QStringLiteral("ORARIO CAMBIATO"), QString(),
         false, true, QStringLiteral("Chiudi"), {QStringLiteral("QUANDO")}},
        {"cancelled", lessonRecord({{"user_status", "enrolled"}, {"cancelled", true}}), QStringLiteral("LEZIONE CANCELLATA"),
         QStringLiteral("Questa lezione è stata cancellata."), false, false, QStringLiteral("Chiudi"),
         {QStringLiteral("PRIMA"), QStringLiteral("ADESSO")}},
        {"no longer enrolled", lessonRecord({{"user_status", QJsonValue()}}), QStringLiteral("ORARIO CAMBIATO"),
         QStringLiteral("Non sei più iscritto a questa lezione."), false, false, QStringLiteral("Chiudi"),
         {QStringLiteral("PRIMA"), QStringLiteral("ADESSO")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers one read, so each pass of the loop meets its own lesson and not the one before.
        backend.script(QStringLiteral("GET"), kLesson, fake::Reply::json(c.lesson), 1);
        ASSERT_TRUE(openSheet(data));
        EXPECT_EQ(shownText(QStringLiteral("reconfirmTag")), c.tag);
        EXPECT_EQ(shownText(QStringLiteral("reconfirmCourse")), QStringLiteral("Pilates matwork"));
        EXPECT_EQ(shownText(QStringLiteral("reconfirmWhere")), QStringLiteral("Marco Bianchi · Sala corsi A"));
        if (c.note.isEmpty()) EXPECT_TRUE(shown<QWidget>(QStringLiteral("reconfirmConfirmedBadge")));
        else EXPECT_EQ(shownText(QStringLiteral("reconfirmNote")), c.note);
        EXPECT_EQ(shown<KitPressable>(QStringLiteral("reconfirmConfirm")) != nullptr, c.confirm);
        EXPECT_EQ(shown<KitPressable>(QStringLiteral("reconfirmCancel")) != nullptr, c.cancel);
        auto* close = shown<AppActionButton>(QStringLiteral("reconfirmClose"));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->label(), c.close);
        QStringList labels;
        // The search covers the whole window and also finds hidden labels; the visible ones alone
        // make up the rows the client sees.
        for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("reconfirmRowLabel")))
            if (l->isVisible()) labels << l->text();
        EXPECT_EQ(labels, c.labels);
        // Two labels mean a move, so both values are checked: 17:30 from the notice under
        // "before", 18:30 from the lesson under "now".
        if (c.labels.size() == 2) {
            EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("reconfirmBefore")), QStringLiteral("reconfirmRowValue")),
                      QStringList{QStringLiteral("Giovedì 5 mar · 17:30")});
            EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("reconfirmNow")), QStringLiteral("reconfirmRowValue")),
                      QStringList{QStringLiteral("Giovedì 5 mar · 18:30")});
        }
        if (c.confirm) shot(QStringLiteral("lesson-reconfirm"));
        // The sheet has to be gone before the next pass, as shown looks widgets up by name and
        // could otherwise find this one's.
        press(QStringLiteral("reconfirmClose"));
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(LessonReconfirmSheetTest, ConfirmingAndGivingUpThePlaceTellTheServerAndRefusalsKeepTheSheet) {
    const QJsonObject pending = lessonRecord({{"user_status", "enrolled"}, {"reconfirm_pending", true}});
    // Given without a count, this answer serves both openings below, until the scripts are
    // cleared.
    backend.script(QStringLiteral("GET"), kLesson, fake::Reply::json(pending));

    // A refused confirmation keeps the sheet and its buttons.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/reconfirm"), fake::Reply::detail(500, QStringLiteral("giù")), 1);
    // No notice is passed: the buttons follow from the lesson's record alone.
    ASSERT_TRUE(openSheet({}));
    press(QStringLiteral("reconfirmConfirm"));
    EXPECT_EQ(toastText(), QStringLiteral("Errore, riprova"));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("reconfirmConfirm")));
    EXPECT_FALSE(closed->done);
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/reconfirm"), fake::Reply::json(QJsonObject{{"status", "ok"}}), 1);
    press(QStringLiteral("reconfirmConfirm"));
    ASSERT_TRUE(waitClosed());
    // The refused and the accepted confirmation are both counted, so the second press did send a
    // new request.
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/reconfirm")), 2);
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/reconfirm")).last().body.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("Presenza confermata"));

    // Giving up asks first; "Resta iscritto" sends nothing.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/cancel"), fake::Reply::json(QJsonObject{{"status", "ok"}}), 1);
    ASSERT_TRUE(openSheet({}));
    press(QStringLiteral("reconfirmCancel"));
    press(QStringLiteral("reconfirmStay"));
    // Staying leaves the sheet open, with its cancel button ready for the second try below.
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/cancel")), 0);
    press(QStringLiteral("reconfirmCancel"));
    press(QStringLiteral("reconfirmLeave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/lessons/4242/cancel")), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Iscrizione annullata"));

    // A lesson that cannot be read says so and reads again on "Riprova".
    backend.clearScripts();
    // The two answers are used in turn: the opening read gets the 500, the read after "Riprova"
    // gets the lesson.
    backend.script(QStringLiteral("GET"), kLesson, fake::Reply::detail(500, QStringLiteral("giù")), 1);
    backend.script(QStringLiteral("GET"), kLesson, fake::Reply::json(pending), 1);
    // Opened without openSheet, since the thing to wait for here is the error label and not a
    // loaded lesson.
    openWith([](QWidget* w, core::ProviderContainer& c) { return showLessonReconfirmSheet(w, c, QJsonObject(), 4242); });
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("reconfirmError")));
    EXPECT_EQ(shownText(QStringLiteral("reconfirmError")), QStringLiteral("Impossibile caricare la lezione"));
    shot(QStringLiteral("lesson-reconfirm-failed"));
    press(QStringLiteral("reconfirmRetry"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("reconfirmConfirm")));
}

// A read the server never answers says so, not only that the lesson could not be read.
TEST_F(LessonReconfirmSheetTest, AReadThatTimesOutSaysSo) {
    // The silence covers two reads, so a second attempt would go unanswered as well.
    backend.script(QStringLiteral("GET"), kLesson, fake::Reply::silent(), 2);
    openWith([](QWidget* w, core::ProviderContainer& c) { return showLessonReconfirmSheet(w, c, QJsonObject(), 4242); });
    // The wait moves the test's clock forward, so the read's time limit passes without the test
    // sitting through it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QLabel>(QStringLiteral("reconfirmError")) != nullptr; }, 500));
    EXPECT_EQ(shownText(QStringLiteral("reconfirmError")), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        // The new size has to be laid out before the picture is taken.
        settle();
        shot(QStringLiteral("lesson-reconfirm-timed-out-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(LessonReconfirmSheetTest, ATappedLessonMovedPushOpensTheSheetOfItsLesson) {
    backend.script(QStringLiteral("GET"), kLesson, fake::Reply::json(lessonRecord({{"user_status", "enrolled"}, {"reconfirm_pending", true}})));
    NotificationIntentListener::Options options;
    options.clientIntents = true;
    auto* listener = new NotificationIntentListener(c(), nullptr, options, root->topPage());
    listener->show();
    // The id comes as a string here and as a number in the lesson's record; the sheet must still
    // read the path of lesson 4242. The listener is already showing when the intent is set, so it
    // has to react to the change.
    c().notifier(pendingOpenLessonReconfirm)
        .set(QJsonObject{{"lesson_id", "4242"}, {"old_date", "2026-03-05"}, {"old_time", "17:30"}});
    ASSERT_TRUE(waitShown<LessonReconfirmSheet>(QStringLiteral("lessonReconfirmSheet")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kLesson));
    // The button depends on the lesson's answer, so it is waited for after the request; the rows
    // are looked at only then.
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("reconfirmConfirm")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("reconfirmBefore"))) << "the notice's old time is shown";
    // An intent left in the provider would still be pending after its sheet had opened.
    EXPECT_FALSE(c().read(pendingOpenLessonReconfirm).has_value()) << "the intent is taken";
}

}  // namespace
