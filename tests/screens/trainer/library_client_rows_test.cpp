// The compact client rows of the library's right column against the demo
// backend: the plan line and the card's expiry phrases, drops of library
// cards (workouts and splits taken, folders refused), the action card with
// its two pickers and the requests they send, the card's entrance, and the
// record sheet.

#include "screens/trainer/library_client_row.h"

#include "core/wall_clock.h"
#include "screens/trainer/library_forms_fixture.h"
#include "widgets/app_anim.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/library/library_favourites.h"
#include "widgets/overlay_host.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QMimeData>

#include "config/client_colors.h"
#include "config/window_metrics.h"

using testsupport::kGiuliaId;
using testsupport::Pending;
using testsupport::start;
using testsupport::run;
using testsupport::waitUntil;

namespace {

// Builds a real CompactClientRow over the signed-in demo trainer, sends it the events a user would
// cause and follows them to the request body, the toast and the reload callback. The text helpers
// are tried first, without a window. The fixture tests then share one path: row() creates the
// widget, a click or a drop opens an overlay, press() confirms it, and waitUntil() lets the
// asynchronous request end before anything is compared. The reloads counter ties them together,
// since the row reports a finished assignment through it and a failed one leaves it as it was.
const QString kRowAssignWorkout = QStringLiteral("/api/trainer/assign_workout");
const QString kRowAssignSplit = QStringLiteral("/api/trainer/assign_split");

// Dates are relative to core::currentDate(), so the expectations hold on whatever day the test
// runs: day(0) is today and day(-1) yesterday, both as yyyy-MM-dd.
QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }

TEST(CompactClientRowTexts, ThePlanLineAndTheExpiryPhrases) {
    TrainerClient planned;
    planned.assignedSplit = QStringLiteral("Push Pull Legs");
    planned.planExpiry = QStringLiteral("2026-03-05");
    // The stored ISO date comes out day first: 2026-03-05 is shown as 05/03/2026. With the expiry
    // reset, the separator goes together with the date.
    EXPECT_EQ(clientPlanLine(planned), QStringLiteral("Push Pull Legs · scade 05/03/2026"));
    planned.planExpiry.reset();
    EXPECT_EQ(clientPlanLine(planned), QStringLiteral("Push Pull Legs"));
    TrainerClient next;
    next.nextWorkoutTitle = QStringLiteral("Gambe A");
    next.nextWorkoutDate = QStringLiteral("2026-03-07");
    EXPECT_EQ(clientPlanLine(next), QStringLiteral("Prossimo: Gambe A · 07/03/2026"));
    // A client with neither a split nor a next workout still gets a line, so the row is not left
    // blank.
    EXPECT_EQ(clientPlanLine(TrainerClient{}), QStringLiteral("Nessun piano"));

    // One expiry as stored, with the phrase and colour it must give.
    struct Case {
        QString expiry;
        QString text;
        QColor color;
    };
    // Formatted apart from day() because the phrase shows dd/MM/yyyy while the input is ISO.
    const QString in8 = core::currentDate().addDays(8).toString(QStringLiteral("dd/MM/yyyy"));
    // The rows sit on the edges of the ranges. Today and the past use the danger colour, 7 days is
    // still a warning, and 8 days turns neutral and adds the full date. Text that is no date is
    // cut to its first ten characters, so "fine stagione 2026" leaves "fine stagi". A time of day
    // does not shift the count: two days ahead at 23:30 is still 2.
    const Case cases[] = {
        {day(0), "scade oggi", ClientColors::danger()},
        {day(-1), "scaduto da 1gg", ClientColors::danger()},
        {day(3), "scade fra 3gg", ClientColors::warningText()},
        {day(7), "scade fra 7gg", ClientColors::warningText()},
        {day(8), "scade fra 8gg (" + in8 + ")", ClientColors::textTertiary()},
        {"fine stagione 2026", "scade fine stagi", ClientColors::textTertiary()},
        {day(2) + "T23:30:00", "scade fra 2gg", ClientColors::warningText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.toStdString());
        const ExpiryPhrase phrase = expiryPhrase(c.expiry);
        EXPECT_EQ(phrase.text, c.text);
        EXPECT_EQ(phrase.color, c.color);
    }
    // A missing value and a null string must both give no number. A 0 here would read as "expires
    // today".
    EXPECT_EQ(daysUntil(std::nullopt), std::nullopt);
    EXPECT_EQ(daysUntil(QString()), std::nullopt);
}

// The caller has to keep the returned object alive while its events are in use, because Qt's drag
// and drop events hold a plain pointer to the mime data.
std::unique_ptr<QMimeData> libraryDrag(const QJsonObject& payload) {
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QLatin1String(kLibraryDragMime), QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return mime;
}

class CompactClientRowTest : public testsupport::LibraryFormsTest {
protected:
    // No layout places the row, so it gets a fixed geometry inside the fixture's window. The
    // callback counts into reloads, which makes a completed assignment visible to the test.
    CompactClientRow* row(const QString& id) {
        auto* r = new CompactClientRow(c(), client(id), service, [this] { ++reloads; }, profile.splits, window.get());
        r->setGeometry(20, 20, 320, 54);
        r->show();
        settle();
        return r;
    }
    // sendEvent() delivers at once, so the event can live on the stack and its accepted flag is
    // final when the call returns.
    bool enter(QWidget* target, const QMimeData* mime) {
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    int reloads = 0;
};

TEST_F(CompactClientRowTest, WorkoutsAndSplitsCanBeDroppedFoldersCannot) {
    CompactClientRow* giulia = row(kGiuliaId);
    // The full text is compared because an elided label may show a shortened one at this width.
    EXPECT_EQ(giulia->planLabel()->fullText(), clientPlanLine(client(kGiuliaId)));
    const auto folder = libraryDrag(QJsonObject{{"type", "folder"}, {"id", "wf-forza"}});
    EXPECT_FALSE(enter(giulia, folder.get()));
    EXPECT_FALSE(giulia->isDragOver());
    const auto workout = libraryDrag(QJsonObject{{"type", "workout"}, {"id", profile.workouts.at(0).value("id")},
                                                 {"title", profile.workouts.at(0).value("title")}, {"fromFolderId", "wf-forza-1"}});
    ASSERT_TRUE(enter(giulia, workout.get()));
    EXPECT_TRUE(giulia->isDragOver());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(giulia, &leave);
    EXPECT_FALSE(giulia->isDragOver());

    // The leave above ended the first drag, so the drop needs a new accepted enter before it, as
    // in a real drag.
    ASSERT_TRUE(enter(giulia, workout.get()));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, workout.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(giulia, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(giulia->isDragOver());
    // The drop itself sends nothing. It opens the assign dialog with the client already fixed, and
    // the request follows the confirm button.
    ASSERT_TRUE(waitShown(QStringLiteral("assignConfirm")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("assignFixedClient"))->text(), QStringLiteral("a Giulia Rossi"));
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("POST"), kRowAssignWorkout) == 1; }));
    // The reload is awaited separately: the backend has counted the request before the row has
    // dealt with its answer.
    ASSERT_TRUE(waitUntil([&] { return reloads == 1; }));
    EXPECT_EQ(toastText(), QStringLiteral("\"%1\" assegnato a Giulia Rossi per il %2")
                               .arg(profile.workouts.at(0).value("title").toString(), core::currentDate().toString(QStringLiteral("dd/MM"))));
}

TEST_F(CompactClientRowTest, TheCardsPickersAssignTodaysWorkoutAndASplitWithoutStartDate) {
    // The arguments are (enabled, ask), so sharing is off and the question is on. The call also
    // invalidates trainerDataProvider, hence the wait for a value before the row is built.
    sharing(false, true);
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    CompactClientRow* giulia = row(kGiuliaId);
    click(giulia);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("clientActionCard")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("clientStatusBadge"))->text(), QStringLiteral("Attivo"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("planStatusBlock")));
    shot(QStringLiteral("client-action-card"));
    press(QStringLiteral("clientCardWorkout"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("workoutPickerSheet")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientActionCard"))) << "the card closes first";
    const QJsonObject workout = profile.workouts.at(2);
    press(QStringLiteral("pickWorkout_") + workout.value("id").toString());
    ASSERT_TRUE(waitUntil([&] { return reloads == 1; }));
    const auto sentWorkout = backend.requests(QStringLiteral("POST"), kRowAssignWorkout);
    ASSERT_EQ(sentWorkout.size(), 1);
    // The whole body is compared, so an extra or missing field fails too. The date is today's
    // although the picker was given none.
    EXPECT_EQ(sentWorkout.first().jsonObject(),
              (QJsonObject{{"workout_id", workout.value("id")}, {"client_id", kGiuliaId}, {"date", day(0)}}));
    EXPECT_EQ(toastText(), QStringLiteral("\"%1\" assegnato a Giulia Rossi").arg(workout.value("title").toString()));

    // The action button must open the same card as the click on the row itself.
    click(giulia->actionButton());
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("clientActionCard")));
    press(QStringLiteral("clientCardSplit"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("splitPickerSheet")));
    auto* confirm = shown<KitPressable>(QStringLiteral("splitPickerConfirm"));
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isActive()) << "nothing chosen";
    auto* weeks = shown<DurationWeeksStepper>(QStringLiteral("splitPickerWeeks"));
    ASSERT_TRUE(weeks);
    // Two steps up bring the stepper to 6, the number that must come back as duration_weeks in the
    // request and in the toast.
    click(weeks->plusButton());
    click(weeks->plusButton());
    EXPECT_EQ(weeks->value(), 6);
    EXPECT_FALSE(confirm->isActive()) << "weeks alone do not enable it";
    const QJsonObject split = profile.splits.at(4);
    press(QStringLiteral("pickSplit_") + split.value("id").toString());
    EXPECT_TRUE(confirm->isActive());
    shot(QStringLiteral("client-split-picker"));
    press(QStringLiteral("splitPickerConfirm"));
    ASSERT_TRUE(waitUntil([&] { return reloads == 2; }));
    const auto sentSplit = backend.requests(QStringLiteral("POST"), kRowAssignSplit);
    ASSERT_EQ(sentSplit.size(), 1);
    // Comparing the complete object also proves that no start date is sent with the split.
    EXPECT_EQ(sentSplit.first().jsonObject(), (QJsonObject{{"split_id", split.value("id")}, {"client_id", kGiuliaId}, {"duration_weeks", 6}}));
    EXPECT_EQ(toastText(), QStringLiteral("\"%1\" assegnata a Giulia Rossi per 6 settimane").arg(split.value("name").toString()));

    // A failed request: the error toast, no reload.
    backend.script(QStringLiteral("POST"), kRowAssignWorkout, fake::Reply::detail(500, QStringLiteral("Servizio occupato")), 1);
    click(giulia);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("clientActionCard")));
    press(QStringLiteral("clientCardWorkout"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("workoutPickerSheet")));
    press(QStringLiteral("pickWorkout_") + workout.value("id").toString());
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: Servizio occupato")));
    // Still 2, from the two assignments that succeeded. The toast is awaited first, so by now the
    // failure has been handled and a wrong reload would be more likely to show.
    EXPECT_EQ(reloads, 2);
}

TEST_F(CompactClientRowTest, TheCardOpensTheClientsRecordAndNamesAtRiskClients) {
    // The client is looked up by status instead of by a fixed id. The loop has no break, so with
    // several matches the last one is used.
    QString riskId;
    for (const TrainerClient& cl : profile.clients)
        if (cl.status == QLatin1String("at_risk")) riskId = cl.id;
    ASSERT_FALSE(riskId.isEmpty());
    CompactClientRow* risky = row(riskId);
    click(risky);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("clientStatusBadge")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("clientStatusBadge"))->text(), QStringLiteral("A Rischio"));
    press(QStringLiteral("clientCardProfile"));
    ASSERT_TRUE(waitShown<ClientFullDetailsSheet>(QStringLiteral("clientFullDetailsSheet")));
    auto* record = shown<ClientFullDetailsSheet>(QStringLiteral("clientFullDetailsSheet"));
    EXPECT_EQ(record->clientId(), riskId);
    // The whole record, as a trainer may see it: notes and packs, no desk tools.
    ASSERT_TRUE(waitUntil([&] { return record->state() == ClientFullDetailsSheet::State::loaded; })) << record->errorText().toStdString();
    // Opening the sheet may fetch the record once; a second GET would mean it loads twice.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/clients/") + riskId + QStringLiteral("/full-details")), 1);
    EXPECT_TRUE(record->shownSections().contains(client_record::Section::notes));
    EXPECT_TRUE(record->shownSections().contains(client_record::Section::ptPacks));
    EXPECT_FALSE(record->shownSections().contains(client_record::Section::credentials));
    EXPECT_FALSE(record->shownSections().contains(client_record::Section::dangerZone));
}

TEST_F(CompactClientRowTest, TheCardFadesInWhileItRisesIntoItsPlace) {
    // The checks below need an entrance that runs over time, with states between its start and its
    // end.
    AppAnim::setEnabled(true);
    CompactClientRow* giulia = row(kGiuliaId);
    ASSERT_TRUE(giulia);
    // Looked at straight after the click: on its steep curve the 300 ms rise
    // is nearly done after a few turns of a loaded machine's loop.
    QTest::mouseClick(giulia, Qt::LeftButton, Qt::NoModifier, giulia->rect().center());
    // The plain mouseClick above stands in for the fixture's click(), whose settle() would let the
    // animation move on before it is measured.
    auto* card = shown<QWidget>(QStringLiteral("clientActionCard"));
    ASSERT_TRUE(card);
    // Early on: faint and below its place.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    ASSERT_TRUE(fade) << "the card fades in";
    EXPECT_LT(fade->opacity(), 1.0);
    const int early = card->y();
    OverlayHost* host = OverlayHost::of(giulia);
    const QRect area = host->rect();
    // The final top edge of a centred card, in the host's coordinates. In a host 800 high the
    // centre is at 399, so a card 400 high ends at 199.
    const int settled = area.center().y() - card->height() / 2;
    EXPECT_GT(early, settled);
    // The extra pixel absorbs rounding. For a card 400 high the limit is 16 + 1 = 17 pixels below
    // its final place.
    EXPECT_LE(early - settled, int(std::lround(card->height() * 0.04)) + 1) << "it starts 4 % of its height below";
    // The card has a fixed width until the host gets too narrow for it, then it keeps a margin
    // instead.
    EXPECT_EQ(card->width(), std::min(px(360), area.width() - px(24)));
    // Settled: opaque, painted directly again, centred.
    ASSERT_TRUE(waitUntil([&] { return card->graphicsEffect() == nullptr; }));
    // The effect is gone from the card by now, so fade must not be used from here on.
    EXPECT_EQ(card->y(), settled);
    QWidget* barrier = host->barrierOf(card);
    ASSERT_TRUE(barrier);
    EXPECT_TRUE(barrier->isVisible());
    // Escape must close the card, although it was opened with the mouse.
    dismissTop();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientActionCard")));
}

}  // namespace
