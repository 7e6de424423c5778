// Assigning plans to clients against the demo backend: the workout dialog
// (client search, the sharing question, the request, the toast with its
// sound and the one reload), a failed request, the split dialog's weeks and
// end date, and plans dropped on a fixed client.

#include "screens/trainer/assign_workout_dialog.h"

#include "core/wall_clock.h"
#include "screens/trainer/library_forms_fixture.h"
#include "widgets/date_picker.h"
#include "widgets/search_field.h"

#include <QLineEdit>

using testsupport::kGiuliaId;
using testsupport::Pending;
using testsupport::start;
using testsupport::run;
using testsupport::waitUntil;

namespace {

// Opens the assignment dialogs over a test window, makes the trainer's choices and checks the
// toast, the JSON sent, the number of reloads and the dialog's answer. Each dialog is started into
// a Pending<bool>, which stays not done while the dialog is open and then holds true for an
// assignment or false for a cancel. The sharing setting is prepared before a dialog opens, since
// it decides whether a question comes between confirming and sending. Reading the trainer's data
// again afterwards shows that the backend stored the plan. The last test needs no window and
// covers the date helpers alone.
const QString kAssignWorkout = QStringLiteral("/api/trainer/assign_workout");
const QString kAssignSplit = QStringLiteral("/api/trainer/assign_split");
const QString kConferma = QStringLiteral("mv_sound_conferma");
const QString kErrore = QStringLiteral("mv_sound_errore");

// Adds what the dialogs need on top of the library forms fixture: a reload callback that counts
// its calls, and finders for the client rows and the search field.
class AssignDialogTest : public testsupport::LibraryFormsTest {
protected:
    // The callback holds a pointer to the fixture, so it may be called only while the test is
    // alive. Counting, rather than setting a flag, also catches a reload that happens twice.
    std::function<void()> reload() {
        return [this] { ++reloads; };
    }
    // Gives null for a client whom the search has hidden, and the tests use that to tell which
    // rows are visible.
    QWidget* clientRow(const QString& id) const { return shown<QWidget>(QStringLiteral("assignClient_") + id); }
    void search(const QString& text) {
        type(shown<AppSearchField>(QStringLiteral("assignClientSearch")), text);
    }
    QString today() const { return core::currentDate().toString(Qt::ISODate); }
    int reloads = 0;
};

TEST_F(AssignDialogTest, AWorkoutGoesToTheChosenClientAfterTheSharingQuestion) {
    // A workout with the trainer's own exercises is needed here, because one made of catalogue
    // exercises would be sent without the sharing question.
    const QJsonObject workout = ownExerciseWorkout();
    sharing(true, true);
    Pending<bool> result;
    // Returns at once while the dialog stays open; the answer reaches result only when the dialog
    // closes.
    start(showAssignWorkoutDialog(window.get(), &c(), profile.clients, reload(), service, workout), result);
    ASSERT_TRUE(waitShown(QStringLiteral("assignConfirm")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("assignPlanName"))->text(), workout.value("title").toString());
    EXPECT_EQ(shown(QStringLiteral("assignDate"))->label(), core::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The number of weeks belongs to splits, so a workout's dialog does not show it.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("assignWeeks")), nullptr);

    // Nothing chosen yet.
    press(QStringLiteral("assignConfirm"));
    EXPECT_EQ(toastText(), QStringLiteral("Scegli un cliente"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAssignWorkout), 0);

    // The search matches anywhere in the name, in any case; spaces alone match everyone.
    search(QStringLiteral("ROSS"));
    ASSERT_TRUE(clientRow(kGiuliaId));
    // The rows on screen are counted against the filter function. The field received "ROSS" and
    // the function gets "ross", so the two agree only if capitals make no difference.
    int visible = 0;
    for (const TrainerClient& cl : profile.clients) visible += clientRow(cl.id) ? 1 : 0;
    EXPECT_EQ(visible, int(clientsMatching(profile.clients, QStringLiteral("ross")).size()));
    click(clientRow(kGiuliaId));
    shot(QStringLiteral("assign-workout-dialog"));
    // Giulia is already chosen when the list is emptied and filled again. She is not clicked a
    // second time before confirming, so the request below also proves that a choice survives
    // searches that hide her.
    search(QStringLiteral("zzz"));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("assignNoClient")));
    search(QStringLiteral("   "));
    EXPECT_EQ(clientsMatching(profile.clients, QStringLiteral("   ")).size(), profile.clients.size());
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("assignNoClient")));

    // Cancelling the question keeps the dialog open and sends nothing.
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitShown(QStringLiteral("exerciseShareCancel")));
    press(QStringLiteral("exerciseShareCancel"));
    // The button must have its label back and no longer be busy before it is pressed again,
    // otherwise the second press could be lost.
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("assignConfirm")) && !shown(QStringLiteral("assignConfirm"))->isBusy() &&
                                       shown(QStringLiteral("assignConfirm"))->label() == QStringLiteral("Assegna"); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAssignWorkout), 0);
    // The dialog has given no answer yet, so cancelling the question is not the same as cancelling
    // the assignment.
    EXPECT_FALSE(result.done);

    // "Senza condividere": the request carries share_exercises false.
    sounds.plays.clear();
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitShown(QStringLiteral("exerciseShareNo")));
    press(QStringLiteral("exerciseShareNo"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_TRUE(*result.value);
    const auto sent = backend.requests(QStringLiteral("POST"), kAssignWorkout);
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared. After a refusal to share the key is sent as false, whereas it is
    // left out when no question is asked.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{"workout_id", workout.value("id")}, {"client_id", kGiuliaId},
                                                      {"date", today()}, {"share_exercises", false}}));
    EXPECT_EQ(toastText(), QStringLiteral("\"Forza gambe con le mie varianti\" assegnato a Giulia Rossi"));
    EXPECT_TRUE(sounds.playedIds().contains(kConferma));
    EXPECT_EQ(reloads, 1);
    // The backend gave Giulia the workout for today.
    const TrainerProfile after = run(service->getTrainerData());
    for (const TrainerClient& cl : after.clients)
        if (cl.id == kGiuliaId) { EXPECT_EQ(cl.nextWorkoutDate, std::optional<QString>(today())); }
}

TEST_F(AssignDialogTest, AFailedRequestKeepsTheChoicesAndReloadsNothing) {
    sharing(false, true);
    Pending<bool> result;
    start(showAssignWorkoutDialog(window.get(), &c(), profile.clients, reload(), service, profile.workouts.at(3)), result);
    ASSERT_TRUE(waitShown(QStringLiteral("assignConfirm")));
    click(clientRow(kGiuliaId));
    // The scripted refusal answers one request only, so the second attempt below reaches the demo
    // backend. Its detail ends up in the toast after the fixed opening words.
    backend.script(QStringLiteral("POST"), kAssignWorkout, fake::Reply::detail(409, QStringLiteral("Cliente sospeso")), 1);
    // Clearing the list first makes the exact comparison below possible: the error sound and no
    // other.
    sounds.plays.clear();
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Assegnazione non riuscita: Cliente sospeso")));
    EXPECT_EQ(sounds.playedIds(), QStringList{kErrore});
    // A failure leaves the dialog open with its choices, so the next press can send the same
    // client without another click.
    EXPECT_FALSE(result.done);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(backend.requests(QStringLiteral("POST"), kAssignWorkout).first().jsonObject().contains("share_exercises"))
        << "sharing off: nothing to add";
    // Sent again with the same client, it goes through.
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_TRUE(*result.value);
    // One reload after two attempts: the failed one added none.
    EXPECT_EQ(reloads, 1);

    // "Annulla": false, no reload.
    Pending<bool> cancelled;
    // Here the dialog gets an empty client list, which shows the same label as a search without
    // matches. It can still be cancelled.
    start(showAssignWorkoutDialog(window.get(), &c(), QList<TrainerClient>(), reload(), service, profile.workouts.at(3)), cancelled);
    ASSERT_TRUE(waitShown(QStringLiteral("assignCancel")));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("assignNoClient"))) << "no clients: the list says so";
    press(QStringLiteral("assignCancel"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_FALSE(*cancelled.value);
    EXPECT_EQ(reloads, 1);
}

TEST_F(AssignDialogTest, ASplitRunsForTheChosenWeeksFromTheStartDay) {
    sharing(true, false);
    // This dialog is given the container but no list of clients, unlike the workout dialog, so the
    // trainer's data has to be loaded before it opens.
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    const QJsonObject split = profile.splits.at(2);
    Pending<bool> result;
    start(showAssignSplitDialog(window.get(), &c(), split, reload()), result);
    ASSERT_TRUE(waitShown<DurationWeeksStepper>(QStringLiteral("assignWeeks")));
    auto* weeks = shown<DurationWeeksStepper>(QStringLiteral("assignWeeks"));
    auto* until = shown<QLabel>(QStringLiteral("assignUntil"));
    const QDate today = core::currentDate();
    EXPECT_EQ(weeks->value(), 4);
    // The start day counts as the first day, so four weeks end 4 * 7 - 1 = 27 days later, and one
    // week ends 6 days later.
    EXPECT_EQ(until->text(), QStringLiteral("Fino al ") + today.addDays(27).toString(QStringLiteral("dd/MM/yyyy")));
    // Three clicks bring the stepper from 4 to 1; the other two show that it does not go lower.
    // The unit then changes to the singular.
    for (int i = 0; i < 5; ++i) click(weeks->minusButton());
    EXPECT_EQ(weeks->value(), 1);
    EXPECT_EQ(weeks->unitText(), QStringLiteral("settimana"));
    EXPECT_EQ(until->text(), QStringLiteral("Fino al ") + today.addDays(6).toString(QStringLiteral("dd/MM/yyyy")));
    // The field is emptied first so that the typed digits replace the 1 instead of joining it. The
    // digits go in as key presses, the way a trainer would enter them.
    weeks->field()->setText(QString());
    QTest::keyClicks(weeks->field(), QStringLiteral("12"));
    settle();
    EXPECT_EQ(weeks->value(), 12);

    // A start ten days ahead through the date picker.
    press(QStringLiteral("assignDate"));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<AppDatePicker*>() != nullptr; }));
    auto* picker = window->findChild<AppDatePicker*>();
    // Choosing a day is not enough: the picker has to be confirmed before the dialog's date button
    // changes.
    picker->chooseDay(today.addDays(10));
    picker->confirm();
    settle();
    EXPECT_EQ(shown(QStringLiteral("assignDate"))->label(), today.addDays(10).toString(QStringLiteral("dd/MM/yyyy")));
    search(QStringLiteral("giulia"));
    click(clientRow(kGiuliaId));
    shot(QStringLiteral("assign-split-dialog"));
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(*result.value);
    const auto sent = backend.requests(QStringLiteral("POST"), kAssignSplit);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().jsonObject(),
              (QJsonObject{{"split_id", split.value("id")}, {"client_id", kGiuliaId}, {"start_date", today.addDays(10).toString(Qt::ISODate)},
                           {"duration_weeks", 12}}))
        << "the demo splits use catalogue exercises only: nothing to ask, nothing to add";
    // The ending differs from the workout's toast, "assegnata" instead of "assegnato", and the
    // length of the plan takes part in the text.
    EXPECT_EQ(toastText(), QStringLiteral("\"%1\" assegnata a Giulia Rossi per 12 settimane").arg(split.value("name").toString()));
    EXPECT_EQ(reloads, 1);
    const TrainerProfile after = run(service->getTrainerData());
    for (const TrainerClient& cl : after.clients) {
        if (cl.id != kGiuliaId) continue;
        EXPECT_EQ(cl.assignedSplit, std::optional<QString>(split.value("name").toString()));
        // The plan starts 10 days from today and lasts 84 days with its first day included, so it
        // expires 10 + 84 - 1 = 93 days from today.
        EXPECT_EQ(cl.planExpiry, std::optional<QString>(today.addDays(10 + 12 * 7 - 1).toString(Qt::ISODate)));
    }
}

TEST_F(AssignDialogTest, PlansDroppedOnAClientNameTheFixedClient) {
    sharing(true, false);
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    const TrainerClient giulia = client(kGiuliaId);
    const QJsonObject workout = profile.workouts.at(5);

    Pending<bool> dropped;
    // The dropped data carries the folder the plan was dragged from, but the request checked below
    // has no trace of it: only id, client and date are sent.
    start(assignDroppedPlan(window.get(), &c(), giulia,
                            QJsonObject{{"type", "workout"}, {"id", workout.value("id")}, {"title", ""}, {"fromFolderId", "wf-x"}},
                            reload(), service),
          dropped);
    ASSERT_TRUE(waitShown(QStringLiteral("assignConfirm")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("assignFixedClient"))->text(), QStringLiteral("a Giulia Rossi"));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("assignPlanName"))->text(), QString()) << "an empty title stays empty";
    // The client is fixed by the drop, so there is nothing to search and the confirm button works
    // without a choice.
    EXPECT_EQ(shown<AppSearchField>(QStringLiteral("assignClientSearch")), nullptr);
    press(QStringLiteral("assignDate"));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<AppDatePicker*>() != nullptr; }));
    // A day other than today is chosen, and the toast below ends with it, while the first test's
    // toast for today named no date.
    const QDate day = core::currentDate().addDays(3);
    window->findChild<AppDatePicker*>()->chooseDay(day);
    window->findChild<AppDatePicker*>()->confirm();
    settle();
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return dropped.done; }));
    EXPECT_TRUE(*dropped.value);
    EXPECT_EQ(toastText(), QStringLiteral("\"\" assegnato a Giulia Rossi per il ") + day.toString(QStringLiteral("dd/MM")));
    // The workout uses no exercise of the trainer's own: no "share_exercises".
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kAssignWorkout).last().jsonObject(),
              (QJsonObject{{"workout_id", workout.value("id")}, {"client_id", kGiuliaId}, {"date", day.toString(Qt::ISODate)}}));

    // A split: the question would be asked for the workouts of its schedule (catalogue ones here).
    const QJsonObject split = profile.splits.at(0);
    // A split brings its title under "name", where a workout uses "title", and the type decides
    // which of the two dialogs opens.
    Pending<bool> splitDropped;
    start(assignDroppedPlan(window.get(), &c(), giulia, QJsonObject{{"type", "split"}, {"id", split.value("id")}, {"name", "Tre giorni"}},
                            reload(), service),
          splitDropped);
    ASSERT_TRUE(waitShown<DurationWeeksStepper>(QStringLiteral("assignWeeks")));
    shot(QStringLiteral("assign-dropped-split"));
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return splitDropped.done; }));
    EXPECT_EQ(toastText(), QStringLiteral("\"Tre giorni\" assegnata a Giulia Rossi per 4 settimane"));
    // The weeks were not touched, so the dialog's starting value of 4 is sent.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kAssignSplit).last().jsonObject().value("duration_weeks"), 4);
    // One reload for each of the two dropped plans.
    EXPECT_EQ(reloads, 2);
}

TEST(AssignDates, ThePeriodEndsOnItsLastDayAndRequestsCarryTheLocalDay) {
    // The hour is close to midnight on purpose: converted to UTC from a zone behind it, this
    // moment would fall on 6 March, and the request would carry the wrong day.
    const QDateTime start(QDate(2026, 3, 5), QTime(23, 40));
    // One week from the 5th ends on 5 + 7 - 1 = 11 March. Four weeks end 27 days after the start,
    // which crosses the end of the month to 1 April.
    EXPECT_EQ(assignPeriodEnd(start, 1), QDate(2026, 3, 11));
    EXPECT_EQ(assignPeriodEnd(start, 4), QDate(2026, 4, 1));
    EXPECT_EQ(assignRequestDate(start), QStringLiteral("2026-03-05"));
    EXPECT_EQ(assignDayMonthText(start.date()), QStringLiteral("05/03"));
    EXPECT_EQ(assignDateText(start.date()), QStringLiteral("05/03/2026"));
}

}  // namespace
