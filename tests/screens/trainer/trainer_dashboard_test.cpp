// The trainer's client page in the real program against the demo backend:
// the list with its search, filters, counts and scope (and the scope's
// rollback), the client header and its action menu, the compact client
// page, sharing a client, and the client panel: every tab's data, the
// staleness of late answers, notes and split assignments.

#include "screens/trainer/trainer_dashboard_screen.h"

#include "core/provider_container.h"
#include "providers/trainer_data_providers.h"
#include "screens/console_fixture.h"
#include "screens/trainer/client_assessment_form.h"
#include "screens/trainer/client_share_sheet.h"
#include "screens/trainer/client_workout_log_panel.h"
#include "screens/trainer/trainer_client_list_view.h"
#include "support/read_failures.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_trainer_client_panel.h"
#include "support/program_theme.h"
#include "support/window_driver.h"
#include "utils/client_log_rules.h"
#include "core/wall_clock.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/search_field.h"
#include "widgets/shell/side_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace trainer_dashboard_test {

using testsupport::clickThrough;
using testsupport::kWaitMs;
using testsupport::shownToastText;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

const QString kGet = QStringLiteral("GET");
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kLuca = QStringLiteral("g1-m2");

// A number as the form and the body write it (175, 72.5).
QString formNumber(double v) { return client_log::numText(QJsonValue(v)); }

// Fixture for the page inside the running program. A test first calls openDashboard(), which
// starts the app and signs in; the other helpers look widgets up in that window at the moment they
// are called. The page swaps layouts and rebuilds views, so a pointer from an earlier lookup is
// good only while that same widget is still shown.
class TrainerDashboardTest : public testsupport::ConsoleTest {
protected:
    // The base prepares its own state before the theme is put in place. The theme exists only when
    // MOVARA_SCREENSHOT_DIR is set, so an ordinary run checks the page without it, and
    // expectations here must not depend on the theme.
    void SetUp() override {
        testsupport::ConsoleTest::SetUp();
        // Pictures are taken in the program's theme, as a person sees the page.
        if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) m_theme.emplace();
    }
    // Reverse of SetUp: the base is taken down while the theme still stands, then the theme goes.
    // On a run without pictures the optional is empty and reset() does nothing.
    void TearDown() override {
        testsupport::ConsoleTest::TearDown();
        m_theme.reset();
    }
    std::optional<testsupport::ProgramTheme> m_theme;
    // The size chooses the layout a test gets: the default 1440x900 opens the wide one, while
    // 1000x700 opens the compact one. A failed sign-in or a time-out comes back as false, so
    // callers wrap the call in ASSERT_TRUE before they use dashboard().
    bool openDashboard(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer"))) return false;
        // The conditions run from left to right and stop at the first that fails: no page yet, no
        // bundle yet, then the list of the layout in use. Only when these hold does the wait ask
        // for quiet, so it can't end on an app that is quiet because the page has not been built.
        return waitUntil([&] {
            TrainerDashboardScreen* d = dashboard();
            return d && d->bundle() && (d->isDesktop() ? d->desktopList() : d->mobileList()) && waitUntilQuiet();
        });
    }
    // Null while no dashboard is on screen, which the wait in openDashboard() counts on. Tests
    // keep the result in a local once that wait has passed.
    TrainerDashboardScreen* dashboard() { return shown<TrainerDashboardScreen>(); }
    QWidget* window() { return app.get(); }
    // ASSERT_TRUE in a void helper returns from the helper alone. A null widget marks the test as
    // failed, yet the test body carries on with its next line, so a click that found nothing often
    // shows up a second time as a wait that runs out.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        clickThrough(window(), w);
    }
    // A real click on the row (or card) of a client.
    void clickClient(TrainerClientListView* list, const QString& id) {
        ASSERT_TRUE(list);
        // The row may lie outside the visible part of the list, where a mouse click could not
        // reach it. It is scrolled into view first, and the events are processed so that rowRect()
        // below gives the place after the scroll.
        list->scrollTo(list->clientModel()->index(list->clientModel()->rowOf(id)));
        QCoreApplication::processEvents();
        const QRect box = list->rowRect(id);
        ASSERT_TRUE(box.isValid()) << id.toStdString();
        // Rows are items of a model and have no widget of their own, so the click goes to the
        // list's viewport at the centre of the row's rectangle. That rectangle is taken in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        QCoreApplication::processEvents();
    }
    ClientWorkoutLogPanel* panel() { return shown<ClientWorkoutLogPanel>(); }
    // The visible widget of that name once it shows (a rebuilt view shows a turn later).
    QWidget* waitShown(const QString& name) {
        // The lambda leaves the widget it found in w, and the result of the wait is dropped: after
        // a time-out w is still null. Callers pass it to click(), which asserts it, or assert it
        // themselves.
        QWidget* w = nullptr;
        waitUntil([&] { return (w = shown<QWidget>(name)) != nullptr; });
        return w;
    }
    bool panelLoaded(ClientWorkoutLogPanel* p) {
        // The panel fills from six loaders that end in no fixed order, so it counts as loaded when
        // none of them is running. A null panel gives false, which lets a wait call this before
        // the panel has appeared.
        return p && !p->loadingSplit() && !p->loadingWorkouts() && !p->loadingUpcoming() && !p->loadingNotes() && !p->loadingProgress() &&
               !p->loadingAssessments();
    }
    bool waitPanel() {
        // panel() is asked again on each turn, so the wait also covers a panel that is not there
        // yet when it starts. The quiet check comes last and lets the views built from the loaded
        // data settle.
        return waitUntil([&] { return panelLoaded(panel()) && waitUntilQuiet(); });
    }
    QStringList modelNames(TrainerClientListView* list) {
        QStringList out;
        // Names come out in the order of the model, so a comparison with a QStringList checks the
        // order of the rows as well as which clients are in it.
        for (const auto& e : list->clientModel()->entries()) out << e.client.name;
        return out;
    }
    QJsonObject lastBody(const QString& method, const QString& path) {
        // With no such request the answer is an empty object: a missing request then fails the
        // comparison in the test, where last() on an empty list would have been invalid.
        const QList<fake::RecordedRequest> all = backend.requests(method, path);
        return all.isEmpty() ? QJsonObject() : all.last().jsonObject();
    }
    template <typename T = QWidget>
    T* shownIn(QWidget* root, const QString& name) {
        return root ? testsupport::visibleChild<T>(root, name) : nullptr;
    }
};

// A snapshot of everything the panel shows for its client.
QJsonObject panelSnapshot(const ClientWorkoutLogPanel* p) {
    // Two snapshots compare with one ==, so a change in one loader's data is enough to make them
    // differ. A client with no split is written as null, which keeps "no split" apart from a split
    // that is an empty object.
    return {{"split", p->assignedSplit() ? QJsonValue(*p->assignedSplit()) : QJsonValue(QJsonValue::Null)},
            {"log", p->workoutLog()},
            {"upcoming", QJsonArray::fromVariantList([&] {
                 // fromVariantList() takes a QVariantList, so the upcoming workouts, kept as a
                 // list of QJsonObject, go through variant maps first. Their order is kept and
                 // counts in the comparison.
                 QVariantList l;
                 for (const QJsonObject& o : p->upcoming()) l << o.toVariantMap();
                 return l;
             }())},
            {"notes", p->notes()},
            {"weight", p->weightHistory()},
            {"strength", p->strengthProgress()},
            {"diet", p->dietConsistency()},
            {"streak", p->weekStreak()},
            {"assessments", p->assessments()}};
}

TEST_F(TrainerDashboardTest, TheTrainerSearchesPicksAClientAndReadsEachTab) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    ASSERT_TRUE(d->isDesktop());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("clientSelectionPlaceholder")));
    EXPECT_EQ(d->desktopList()->clientModel()->rowCount(), 25);
    EXPECT_TRUE(labelText(QStringLiteral("clientCounts")).startsWith(QStringLiteral("25 clienti"))) << labelText(QStringLiteral("clientCounts")).toStdString();
    keepShot(QStringLiteral("dashboard-list.png"));

    // Typing in the search filters the rows by name, in any case; a miss says so.
    QTest::keyClicks(d->searchField()->input(), QStringLiteral("MAR"));
    EXPECT_EQ(d->searchText(), QStringLiteral("mar"));
    // The match may start inside the name and the typed case does not matter: "MAR" is found in
    // "Marino", "Martina" and "Martinelli", so first names and surnames both count.
    EXPECT_EQ(modelNames(d->desktopList()), (QStringList{"Andrea Marino", "Martina Greco", "Gabriele Martinelli"}));
    // These keys are added to what is already in the field, so the search is now "marzz", which no
    // client's name contains.
    QTest::keyClicks(d->searchField()->input(), QStringLiteral("zz"));
    EXPECT_EQ(labelText(QStringLiteral("clientRowsEmpty")), QStringLiteral("Nessun risultato"));
    d->searchField()->input()->selectAll();
    QTest::keyClick(d->searchField()->input(), Qt::Key_Backspace);
    EXPECT_EQ(d->desktopList()->clientModel()->rowCount(), 25);

    // A tap on a row: the header and the panel of that client.
    clickClient(d->desktopList(), kGiulia);
    ASSERT_TRUE(d->selectedClient());
    EXPECT_EQ(labelText(QStringLiteral("clientHeaderName")), QStringLiteral("Giulia Rossi"));
    // The last session as the backend words it, never a time stamp.
    EXPECT_EQ(labelText(QStringLiteral("clientHeaderSeen")), QStringLiteral("Ultima sessione: ") + d->selectedClient()->lastSeen);
    EXPECT_FALSE(d->selectedClient()->lastSeen.isEmpty());
    // The pattern is four digits, two and two with dashes, then a T. It would catch a raw value
    // such as 2026-03-05T18:30, while a worded answer or a plain date passes.
    EXPECT_FALSE(d->selectedClient()->lastSeen.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT"))))
        << d->selectedClient()->lastSeen.toStdString();
    ASSERT_TRUE(waitPanel());
    ClientWorkoutLogPanel* p = panel();
    const QString plan = d->selectedClient()->plan;
    ASSERT_TRUE(p->assignedSplit());
    EXPECT_EQ(labelText(QStringLiteral("assignedSplitName")), plan);
    EXPECT_EQ(p->workoutLog().size(), 30);
    EXPECT_EQ(labelText(QStringLiteral("historyHeaderCount")), QStringLiteral("30 sessioni"));
    keepShot(QStringLiteral("dashboard-client-workouts.png"));

    // The history opens to one card per logged workout, sets by metric type.
    click(waitShown(QStringLiteral("historyHeader")));
    ASSERT_TRUE(waitUntil([&] { return allShown<QWidget>(QStringLiteral("historyDayCard")).size() > 0; }));
    QSet<QString> columnSets;
    // Each table carries its column titles in a property; joined with a bar they become one
    // string, such as "Peso|Reps". The set keeps the distinct kinds, however many tables share
    // one. findChildren() also returns tables that are not visible, so no scrolling is needed.
    for (QWidget* table : app->findChildren<QWidget*>(QStringLiteral("setTable")))
        columnSets.insert(table->property("columns").toStringList().join(QLatin1Char('|')));
    EXPECT_TRUE(columnSets.contains(QStringLiteral("Peso|Reps")));
    EXPECT_TRUE(columnSets.contains(QStringLiteral("Durata|Distanza")));
    EXPECT_TRUE(columnSets.contains(QStringLiteral("Durata")));
    EXPECT_TRUE(columnSets.contains(QStringLiteral("Distanza")));
    // A training day of the split opens to its planned rows, with last loads from the log.
    QWidget* trainingDay = nullptr;
    // A day's header that can be opened is told by its pointing-hand cursor; the others are passed
    // over. One such day is enough, so the loop stops at the first, and the assertion below
    // catches a split that has none.
    for (QWidget* day : allShown<QWidget>(QStringLiteral("splitDayHeader")))
        if (day->cursor().shape() == Qt::PointingHandCursor) {
            trainingDay = day;
            break;
        }
    ASSERT_TRUE(trainingDay);
    click(trainingDay);
    ASSERT_TRUE(waitUntil([&] { return !allShown<QWidget>(QStringLiteral("plannedExercise")).isEmpty(); }));
    EXPECT_FALSE(allShown<QWidget>(QStringLiteral("lastLoadChip")).isEmpty()) << "the log holds the split's exercises";
    keepShot(QStringLiteral("dashboard-client-history.png"));

    // Progress: the four figures and the three charts.
    p->setCurrentTab(1);
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("weightChart")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("dietChart")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("strengthChart")));
    EXPECT_NE(labelText(QStringLiteral("statWeightValue")), QStringLiteral("--"));
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("streakDay")).size(), 7);
    keepShot(QStringLiteral("dashboard-client-progress.png"));

    // Notes: the add chip opens the field; Enter saves once and the list reloads.
    p->setCurrentTab(2);
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("notesAdd")) != nullptr; }));
    click(waitShown(QStringLiteral("notesAdd")));
    ASSERT_TRUE(waitUntil([&] { return p->noteField()->isVisible() && p->noteField()->hasFocus(); }));
    const QString notesPath = QStringLiteral("/api/trainer/client/") + kGiulia + QStringLiteral("/notes");
    // The number of notes the demo client starts with is not fixed by this test, so the later
    // check is for one more than this.
    const int before = int(p->notes().size());
    QTest::keyClicks(p->noteField(), QStringLiteral("Ha chiesto "));
    // insert() puts its text at the cursor, right behind the typed words, so the field holds one
    // sentence. The accented letter gets in without a key event of its own.
    p->noteField()->insert(QStringLiteral("più lavoro sui glutei"));
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    // This second press follows the first directly, before the wait below gives the backend's
    // answer time to come in. It must be dropped: a second save would raise the count of POST
    // requests to 2.
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return p->notes().size() == before + 1 && !p->savingNote() && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), notesPath), 1) << "Enter twice posts the note once";
    EXPECT_EQ(lastBody(QStringLiteral("POST"), notesPath), (QJsonObject{{"title", "Nota"}, {"content", "Ha chiesto più lavoro sui glutei"}}));
    EXPECT_TRUE(p->noteField()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return anyLabelReads(QStringLiteral("Ha chiesto più lavoro sui glutei")); }));
    keepShot(QStringLiteral("dashboard-client-notes.png"));
}

TEST_F(TrainerDashboardTest, AFirstLoadThatTimesOutSaysSoWithRiprova) {
    // The trainer's data is never answered, nor its one retry.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/data"), fake::Reply::silent(), 2);
    // openDashboard() can't serve here, since it waits for a bundle and the scripted silence holds
    // that back. The app is started and signed in by hand, and the test waits for the error view
    // instead.
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    QWidget* failed = nullptr;
    // The test's clock is moved on in steps of 500 while the condition is checked, so the
    // time-outs of the first read and of its retry run out without being sat through.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (failed = shown<QWidget>(QStringLiteral("trainerDashboardError"))) != nullptr; },
                                                500));
    EXPECT_EQ(labelText(QStringLiteral("trainerDashboardErrorText")), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) keepShotSizes(QStringLiteral("trainer-dashboard-timed-out"));
    click(shown<QWidget>(QStringLiteral("trainerDashboardRetry")));
    // The two silent replies are used up by now, so the read behind the button gets the demo
    // backend's own answer and the bundle arrives.
    ASSERT_TRUE(waitUntil([&] { return dashboard() && dashboard()->bundle(); }));
}

// The split picker's read that fails says why (a time-out, a server out of
// reach, or the picker's own sentence) with "Riprova" that reads the splits again.
TEST_F(TrainerDashboardTest, ASplitPickerReadThatFailsSaysWhyAndRiprovaReadsAgain) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    clickClient(d->desktopList(), kGiulia);
    ASSERT_TRUE(waitPanel());
    // Each case brings a name for the trace, the reply to send and the text the picker must show
    // for it. The sentence passed in is the picker's own, for the failures that have no wording of
    // their own.
    const QList<testsupport::ReadFailure> cases = testsupport::readFailures(QStringLiteral("Impossibile caricare gli split"));
    const QString splits = QStringLiteral("/api/trainer/splits");
    // Each failure in turn: the first from opening the picker, the next ones from its Riprova.
    auto failing = std::make_shared<std::optional<fake::Reply>>(cases.first().reply);
    // The lambda copies the shared pointer, not the reply it points to, so the handler and the
    // loop below work on one value: what the loop stores there is what the next read of the splits
    // gets. Other paths, and an emptied value, return nullopt and fall through to the demo
    // backend.
    backend.setHandler([=](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (*failing && r.path == splits) return **failing;
        return std::nullopt;
    });
    click(waitShown(QStringLiteral("changeSplitButton")));
    // The failures form a chain. With cases A, B and C, opening the picker shows A; B is stored
    // and Riprova pressed, which shows B, then the same for C. After C the value is emptied, so
    // the last press brings the real list.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const testsupport::ReadFailure& one = cases[i];
        SCOPED_TRACE(one.name);
        QWidget* retry = nullptr;
        // The button alone is not enough to go by, as it may still be the one of the failure
        // before. The text must be the one of this case too, and the clock is moved on because one
        // of the failures is a time-out.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            retry = shown<QWidget>(QStringLiteral("splitPickerRetry"));
            return retry && labelText(QStringLiteral("splitPickerError")) == one.text;
        }, 500)) << labelText(QStringLiteral("splitPickerError")).toStdString();
        *failing = i + 1 < cases.size() ? std::optional<fake::Reply>(cases[i + 1].reply) : std::nullopt;
        // The reply for the next read has to be in place before the click, because the click sends
        // that read. The count is taken before the click as well, so that reads + 1 can only be
        // met by a request that came after it.
        const int reads = backend.count(kGet, splits);
        click(retry);
        ASSERT_TRUE(backend.waitForRequests(kGet, splits, reads + 1)) << "Riprova reads the splits again";
    }
    ASSERT_TRUE(waitUntil([&] { return allShown<QWidget>(QStringLiteral("splitPickerRow")).size() == 20; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("splitPickerError")));
    backend.setHandler({});
}

TEST_F(TrainerDashboardTest, AssigningASplitUpdatesTheCardAndTheUpcomingWorkouts) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    clickClient(d->desktopList(), kGiulia);
    ASSERT_TRUE(waitPanel());
    const QString upcomingPath = QStringLiteral("/api/trainer/client/") + kGiulia + QStringLiteral("/upcoming-workouts");
    const QString splitPath = QStringLiteral("/api/trainer/clients/") + kGiulia + QStringLiteral("/assigned-split");
    // The panel has already read both paths once or more while loading, so the checks below
    // compare with these two counts and not with fixed numbers.
    const int upcomingBefore = backend.count(kGet, upcomingPath);
    const int splitBefore = backend.count(kGet, splitPath);

    click(waitShown(QStringLiteral("changeSplitButton")));
    ASSERT_TRUE(waitUntil([&] { return allShown<QWidget>(QStringLiteral("splitPickerRow")).size() == 20 && waitUntilQuiet(); }));
    keepShot(QStringLiteral("dashboard-split-picker.png"));
    QWidget* forza = nullptr;
    // The row is found by the id it carries, not by its place or text. If the demo data had no
    // such split, forza would stay null and click() would fail the test.
    for (QWidget* row : allShown<QWidget>(QStringLiteral("splitPickerRow")))
        if (row->property("splitId") == QStringLiteral("ts-04")) forza = row;
    click(forza);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QString::fromUtf8("Split \"Forza 5x5\" assegnato"); }));
    // The toast can show before the card has its new split, so the test waits for the split's
    // loader to end before it reads the name and the counts.
    ASSERT_TRUE(waitUntil([&] { return waitUntilQuiet() && !panel()->loadingSplit(); }));
    EXPECT_EQ(lastBody(QStringLiteral("POST"), QStringLiteral("/api/trainer/assign_split")),
              (QJsonObject{{"client_id", kGiulia}, {"split_id", "ts-04"}}))
        << "no personal exercises in the split: no question, nothing more in the body";
    EXPECT_EQ(backend.count(kGet, splitPath), splitBefore + 1) << "the reply carries no split: it is read again";
    EXPECT_EQ(backend.count(kGet, upcomingPath), upcomingBefore + 1);
    EXPECT_EQ(labelText(QStringLiteral("assignedSplitName")), QStringLiteral("Forza 5x5"));

    // A reply that carries the split updates the card without reading it again.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/assign_split"),
                   fake::Reply::json(QJsonObject{{"status", "assigned"},
                                                 {"assigned_split", QJsonObject{{"name", "Ipertrofia 4 giorni"}, {"expiry_date", "2026-06-30"},
                                                                                {"days", QJsonArray()}}}}),
                   1);
    click(waitShown(QStringLiteral("changeSplitButton")));
    ASSERT_TRUE(waitUntil([&] { return allShown<QWidget>(QStringLiteral("splitPickerRow")).size() == 20 && waitUntilQuiet(); }));
    // Which row is pressed makes no difference here: the scripted reply names the split, so the
    // card must show "Ipertrofia 4 giorni" whatever the second row is called.
    click(allShown<QWidget>(QStringLiteral("splitPickerRow")).at(1));
    ASSERT_TRUE(waitUntil([&] { return labelText(QStringLiteral("assignedSplitName")) == QStringLiteral("Ipertrofia 4 giorni") && waitUntilQuiet(); }));
    EXPECT_EQ(labelText(QStringLiteral("assignedSplitSubtitle")), QStringLiteral("Scade il 2026-06-30"));
    // Still one read more than at the start, the one made after the first assignment. The upcoming
    // workouts are read after both assignments, hence + 2 below: the reply carries the split but
    // not the sessions that follow from it.
    EXPECT_EQ(backend.count(kGet, splitPath), splitBefore + 1);
    EXPECT_EQ(backend.count(kGet, upcomingPath), upcomingBefore + 2);

    // A refused assignment says so and keeps the split shown.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/assign_split"), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    click(waitShown(QStringLiteral("changeSplitButton")));
    ASSERT_TRUE(waitUntil([&] { return allShown<QWidget>(QStringLiteral("splitPickerRow")).size() == 20 && waitUntilQuiet(); }));
    click(allShown<QWidget>(QStringLiteral("splitPickerRow")).at(2));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Assegnazione split fallita"); }));
    ASSERT_TRUE(waitUntil([&] { return waitUntilQuiet() && !panel()->loadingSplit(); }));
    // The name is the one taken from the scripted reply before, so the failed request neither put
    // in the split of the pressed row nor cleared the card.
    EXPECT_EQ(labelText(QStringLiteral("assignedSplitName")), QStringLiteral("Ipertrofia 4 giorni"));
}

TEST_F(TrainerDashboardTest, ANoteTypedForOneClientStaysWithThatClient) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    // Takes the client out of the loaded bundle, so selectClient() gets a full value as the page
    // holds it. An unknown id gives an empty TrainerClient, and the wait or the checks after it
    // would then fail.
    const auto clientOf = [&](const QString& id) {
        for (const TrainerClient& c : d->bundle()->clients)
            if (c.id == id) return c;
        return TrainerClient();
    };
    const QString giuliaNotes = QStringLiteral("/api/trainer/client/") + kGiulia + QStringLiteral("/notes");
    const QString lucaNotes = QStringLiteral("/api/trainer/client/") + kLuca + QStringLiteral("/notes");
    d->selectClient(clientOf(kGiulia));
    ASSERT_TRUE(waitPanel());
    ClientWorkoutLogPanel* p = panel();
    p->setCurrentTab(2);
    click(waitShown(QStringLiteral("notesAdd")));
    ASSERT_TRUE(waitUntil([&] { return p->noteField()->isVisible(); }));
    // The text is put in without Return, so it stays a draft and no request is sent for it yet.
    p->noteField()->insert(QStringLiteral("Spalla destra dolorante"));

    // Luca is chosen: his field is empty, and Enter sends nothing in his name.
    d->selectClient(clientOf(kLuca));
    ASSERT_TRUE(waitPanel());
    // The test goes on using p after each change of client, so this must hold: were a new panel
    // made per client, p would point to one that is no longer shown.
    ASSERT_EQ(panel(), p) << "the same panel follows the client";
    EXPECT_TRUE(p->noteField()->text().isEmpty());
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    // A count of zero proves something only after the app is quiet; checked straight after the
    // key, it would also pass with a request still on its way.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), lucaNotes), 0);
    p->noteField()->insert(QStringLiteral("Nota per Luca"));

    // Back to Giulia: her draft is there and goes to her; Luca's waits for him.
    d->selectClient(clientOf(kGiulia));
    ASSERT_TRUE(waitPanel());
    EXPECT_EQ(p->noteField()->text(), QStringLiteral("Spalla destra dolorante"));
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("POST"), giuliaNotes) == 1 && !p->savingNote() && waitUntilQuiet(); }));
    EXPECT_EQ(lastBody(QStringLiteral("POST"), giuliaNotes).value("content").toString(), QStringLiteral("Spalla destra dolorante"));
    EXPECT_TRUE(p->noteField()->text().isEmpty());
    d->selectClient(clientOf(kLuca));
    ASSERT_TRUE(waitPanel());
    // Saving Giulia's note emptied the field, but that clears her draft alone. Luca's text was
    // typed before that save and is still found under his name.
    EXPECT_EQ(p->noteField()->text(), QStringLiteral("Nota per Luca"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), lucaNotes), 0);
}

TEST_F(TrainerDashboardTest, LateAnswersForThePreviousClientNeverReachTheNextOne) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    const auto clientOf = [&](const QString& id) {
        for (const TrainerClient& c : d->bundle()->clients)
            if (c.id == id) return c;
        return TrainerClient();
    };
    const TrainerClient a = clientOf(kGiulia);
    const TrainerClient b = clientOf(kLuca);
    // Each loader's answer for the previous client, held back until the next
    // client's panel is complete, then let go: it must change nothing.
    struct Late {
        const char* path;  // %1: the client id
        QJsonValue body;
    };
    // One entry per loader of the panel, with the answers that loader waits for. Most read a
    // single path; progress reads four, and all four have to be late together for the case to mean
    // anything.
    struct Loader {
        const char* name;
        QList<Late> answers;
    };
    // Used for both the upcoming workouts and the log, which are lists of days of the same form.
    const QJsonArray lateDay{QJsonObject{{"date", "2026-01-01"}, {"title", "Di A"}, {"exercises", QJsonArray()}}};
    // The values are chosen to stand out: a weight of 999, a streak of 99, titles ending in "di
    // A". If one got into the next client's panel, it could not be taken for that client's own
    // data.
    const QList<Loader> loaders{
        {"assigned split", {{"/api/trainer/clients/%1/assigned-split", QJsonObject{{"name", "Split di A"}, {"days", QJsonArray()}}}}},
        {"upcoming", {{"/api/trainer/client/%1/upcoming-workouts", lateDay}}},
        {"workout log", {{"/api/trainer/client/%1/workout-log", lateDay}}},
        {"progress", {{"/api/trainer/client/%1/weight-history", QJsonObject{{"data", QJsonArray{QJsonObject{{"date", "2026-01-01"}, {"weight", 999}}}}}},
                      {"/api/trainer/client/%1/strength-progress", QJsonObject{{"categories", QJsonObject{{"upper_body", QJsonObject{{"progress", 99}}}}}}},
                      {"/api/trainer/client/%1/diet-consistency", QJsonObject{{"average_score", 1}}},
                      {"/api/trainer/client/%1/week-streak", QJsonObject{{"current_streak", 99}}}}},
        {"notes", {{"/api/trainer/client/%1/notes", QJsonArray{QJsonObject{{"id", "a"}, {"content", "di A"}}}}}},
        {"assessments", {{"/api/trainer/client/%1/assessments", QJsonArray{QJsonObject{{"id", "a"}, {"date", "2026-01-01"}, {"data", QJsonObject()}}}}}},
    };
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.name);
        // Every round ends with b selected. Emptying the selection first makes choosing a below a
        // fresh selection with its own loads, which run into the answers scripted just before it.
        d->clearSelection();
        for (const Late& late : loader.answers)
            backend.script(kGet, QString::fromLatin1(late.path).arg(a.id), fake::Reply::json(late.body).heldBack(), 1);
        d->selectClient(a);
        // The switch to b must come while a's answers are really outstanding. The wait is for
        // exactly as many held answers as were scripted: four in the progress round, one in the
        // others.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == loader.answers.size(); }));
        d->selectClient(b);
        // The id is checked along with the loaders, so the wait ends on b's panel and not on a
        // moment when the panel still belongs to a.
        ASSERT_TRUE(waitUntil([&] { return panelLoaded(panel()) && panel()->client().id == b.id && waitUntilQuiet(); }));
        // Taken before the held answers are let go, and so the state they must leave alone. The
        // split's name is compared with b's plan next, to show that the snapshot really holds b's
        // data.
        const QJsonObject shownForB = panelSnapshot(panel());
        EXPECT_EQ(panel()->assignedSplit()->value(QLatin1String("name")).toString(), b.plan);
        backend.releaseHeld();
        // No answer held and the app quiet means the late answers have been delivered and dealt
        // with. A comparison made before that would pass without having tested anything.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 0 && waitUntilQuiet(); }));
        EXPECT_EQ(panelSnapshot(panel()), shownForB) << "an answer meant for the previous client changed the panel";
        EXPECT_EQ(panel()->client().id, b.id);
        // The snapshot covers the panel's data; this looks at the labels on screen, so a late
        // answer drawn without being stored is noticed too.
        EXPECT_FALSE(anyLabelReads(QStringLiteral("Split di A")) || anyLabelReads(QStringLiteral("di A")) || anyLabelReads(QStringLiteral("Di A")));
    }
    // The same client picked again (a new value, the same id) asks for nothing.
    backend.clearRequests();
    // Choosing is decided by the client's id: b is selected already, so no loader starts. The
    // recorded requests were cleared just before, so one of them would show as a non-empty list.
    d->selectClient(b);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(TrainerDashboardTest, TheScopeSwitchSendsItsChoiceAndComesBackOnFailure) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    const QString path = QStringLiteral("/api/trainer/me/settings/view-all-clients");
    auto* mine = shown<AppActionButton>(QStringLiteral("scopeMine"));
    auto* all = shown<AppActionButton>(QStringLiteral("scopeAll"));
    ASSERT_TRUE(mine && all);
    EXPECT_EQ(all->label(), QStringLiteral("Tutte le mie palestre")) << "the demo trainer works in two gyms";
    // The primary look marks the scope in force. The same check is used after each switch to see
    // which of the two buttons is the chosen one.
    EXPECT_EQ(mine->variant(), AppActionVariant::primary);

    click(all);
    ASSERT_TRUE(waitUntil([&] { return d->bundle()->viewAllClients && !d->switchRunning() && waitUntilQuiet(); }));
    EXPECT_EQ(lastBody(QStringLiteral("PATCH"), path), (QJsonObject{{"enabled", true}}));
    // The colleagues' clients join the list: every member of the gym the other trainers follow.
    const fake::WorldGym& milano = backend.gym().world().gym(QStringLiteral("g1"));
    // The expected number is worked out from the demo world and not written down: of the gym's
    // regular members, those who have a trainer and whose trainer is not the one signed in.
    // Members with no trainer are left out.
    int theirs = 0;
    for (int i = 0; i < milano.regularMembers; ++i) {
        const QString trainer = milano.members.at(i).trainerId;
        theirs += !trainer.isEmpty() && trainer != backend.gym().account(QStringLiteral("demo.trainer"))->userId;
    }
    // Keeps the next check from being empty: with no colleagues' clients in the demo world, 25 + 0
    // rows would pass even if the switch did nothing to the list.
    EXPECT_GT(theirs, 10);
    EXPECT_EQ(d->desktopList()->clientModel()->rowCount(), 25 + theirs) << "the colleagues' clients join the list";
    EXPECT_EQ(all->variant(), AppActionVariant::primary);

    // While a switch runs both buttons are off and a second request is dropped.
    backend.setAnswersHeld(true, path);
    // Answers on this path are being held, so the switch stays in its running state for as long as
    // the checks below need it.
    click(mine);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    EXPECT_TRUE(d->switchRunning());
    // While the request runs the bundle still says "all"; the page shows the choice that was just
    // made. The two agree again once the answer is in.
    EXPECT_FALSE(d->effectiveViewAll()) << "the new scope shows at once";
    EXPECT_FALSE(mine->isShownEnabled());
    EXPECT_FALSE(all->isShownEnabled());
    // Both buttons are off, so a click could not get this far. The direct call shows that the page
    // itself turns a second switch away while one is running.
    d->_setClientScope(true);
    // Two in all: the first switch to "all" and the one held now. The direct call above would have
    // made it three.
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), path), 2);
    // Holding is turned off before the held answer is let go, so later requests on this path, the
    // refused one below among them, are answered as they come.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return !d->bundle()->viewAllClients && !d->switchRunning() && waitUntilQuiet(); }));
    EXPECT_EQ(d->desktopList()->clientModel()->rowCount(), 25);

    // A refused switch says why and shows the scope of the bundle again.
    backend.script(QStringLiteral("PATCH"), path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    click(all);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Impossibile cambiare vista: Servizio non disponibile"); }));
    ASSERT_TRUE(waitUntil([&] { return !d->switchRunning() && waitUntilQuiet(); }));
    // No rollback request is sent for this: the choice that was pending is dropped, and the page
    // goes back to the bundle's scope, which the refusal left as it was.
    EXPECT_FALSE(d->effectiveViewAll());
    EXPECT_EQ(mine->variant(), AppActionVariant::primary);
    EXPECT_TRUE(all->isShownEnabled());
}

TEST_F(TrainerDashboardTest, TheActionMenuSharesAClientWithColleagues) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    const QString shares = QStringLiteral("/api/trainer/clients/") + kLuca + QStringLiteral("/shares");
    d->desktopList()->scrollTo(d->desktopList()->clientModel()->index(d->desktopList()->clientModel()->rowOf(kLuca)));
    QCoreApplication::processEvents();
    // In the wide layout a single click selects the client; the action menu takes a double click.
    // In the compact layout one click on a card opens it.
    QTest::mouseDClick(d->desktopList()->viewport(), Qt::LeftButton, Qt::NoModifier, d->desktopList()->rowRect(kLuca).center());
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientActionModal")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("action_share"))) << "the trainer's own client may be shared";
    keepShot(QStringLiteral("dashboard-action-menu.png"));
    click(waitShown(QStringLiteral("action_share")));
    // The sheet appears some time after the click and then loads its colleagues, so it is looked
    // up anew on each turn and asked for its state only once it is there.
    ASSERT_TRUE(waitUntil([&] {
        auto* sheet = shown<ClientShareSheet>();
        return sheet && !sheet->loading() && waitUntilQuiet();
    }));
    ClientShareSheet* sheet = shown<ClientShareSheet>();
    EXPECT_EQ(labelText(QStringLiteral("shareTitle")), QStringLiteral("Condividi LUCA MORETTI"));
    ASSERT_EQ(allShown<QWidget>(QStringLiteral("shareRow")).size(), 4) << "the gym's four other trainers";
    keepShot(QStringLiteral("dashboard-share-sheet.png"));
    // Finds the row by the colleague's id on each call. The list reloads after a grant or a
    // revoke, so a switch kept from before could belong to a row that is gone. It is null while
    // that row is missing, which is why the waits below test it as well.
    const auto switchOf = [&](const char* id) -> AppSwitch* {
        for (QWidget* row : allShown<QWidget>(QStringLiteral("shareRow")))
            if (row->property("colleagueId") == QLatin1String(id)) return row->findChild<AppSwitch*>(QStringLiteral("shareSwitch"));
        return nullptr;
    };
    ASSERT_TRUE(switchOf("g1-team-1"));
    const bool wasOn = switchOf("g1-team-1")->isOn();
    // The rest of the test grants first and then revokes, so it has to start with the colleague
    // not sharing this client.
    ASSERT_FALSE(wasOn);

    // A refused grant leaves the switch off and says why.
    backend.script(QStringLiteral("POST"), shares, fake::Reply::detail(500, QStringLiteral("Condivisione non riuscita")), 1);
    click(switchOf("g1-team-1"));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Operazione fallita: Condivisione non riuscita"); }));
    // The toast may come while the colleague still counts as busy. The switch is read only when no
    // request is running and the row is back.
    ASSERT_TRUE(waitUntil([&] { return sheet->busyIds().isEmpty() && switchOf("g1-team-1") && waitUntilQuiet(); }));
    EXPECT_FALSE(switchOf("g1-team-1")->isOn());

    // A grant, then a revoke: each request goes for its colleague and the list reloads.
    click(switchOf("g1-team-1"));
    ASSERT_TRUE(waitUntil([&] { return sheet->sharedIds().contains(QStringLiteral("g1-team-1")) && switchOf("g1-team-1") && waitUntilQuiet(); }));
    EXPECT_EQ(lastBody(QStringLiteral("POST"), shares), (QJsonObject{{"trainer_id", "g1-team-1"}}));
    EXPECT_TRUE(switchOf("g1-team-1")->isOn());
    // Counted just before the revoke, so the later check shows that a revoke also makes the
    // trainer's bundle be read again, not only the list in the sheet.
    const int bundles = backend.count(kGet, QStringLiteral("/api/trainer/data"));
    click(switchOf("g1-team-1"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->sharedIds().contains(QStringLiteral("g1-team-1")) && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), shares + QStringLiteral("/g1-team-1")), 1);
    EXPECT_GT(backend.count(kGet, QStringLiteral("/api/trainer/data")), bundles);
}

TEST_F(TrainerDashboardTest, NotesSayWhenTheyFailAndOnlyTheNewestReloadCounts) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    clickClient(d->desktopList(), kGiulia);
    ASSERT_TRUE(waitPanel());
    ClientWorkoutLogPanel* p = panel();
    p->setCurrentTab(2);
    p->_startAddNote();
    ASSERT_TRUE(waitUntil([&] { return p->noteField()->isVisible(); }));
    const QString notesPath = QStringLiteral("/api/trainer/client/") + kGiulia + QStringLiteral("/notes");

    backend.script(QStringLiteral("POST"), notesPath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    QTest::keyClicks(p->noteField(), QStringLiteral("Controllare la tecnica dello squat"));
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Impossibile salvare la nota"); }));
    ASSERT_TRUE(waitUntil([&] { return !p->savingNote() && waitUntilQuiet(); }));
    EXPECT_EQ(p->noteField()->text(), QStringLiteral("Controllare la tecnica dello squat")) << "the typed note stays for another try";
    // The scripted failure served one request. The same text is still in the field, so a bare
    // Return sends it again and this time it is saved.
    QTest::keyClick(p->noteField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return p->notes().size() >= 1 && !p->savingNote() && waitUntilQuiet(); }));
    // The first note of the list serves for the removals below. Its id is read from the panel
    // because the backend gives it out.
    const QString firstId = p->notes().first().toObject().value(QLatin1String("id")).toString();

    // A refused removal leaves the note and says so.
    const QString removePath = QStringLiteral("/api/trainer/notes/") + firstId;
    backend.script(QStringLiteral("DELETE"), removePath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // Called directly, so the test needs no button on the note's card. The refusal is scripted for
    // one request: the second call with this id, further down, goes through.
    p->_deleteNote(firstId);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Impossibile eliminare la nota") && waitUntilQuiet(); }));
    EXPECT_EQ(p->notes().first().toObject().value(QLatin1String("id")).toString(), firstId);

    // Two reloads overlap: an older one that ends last changes nothing.
    const QJsonArray stale{QJsonObject{{"id", "old"}, {"content", "vecchia"}}};
    backend.script(kGet, notesPath, fake::Reply::json(stale).heldBack(), 1);
    // This reload starts first and its answer is held. The removal below then starts a newer one,
    // which ends while this one is still waiting: the two finish in the reverse order of their
    // start.
    p->_loadNotes();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(notesPath) == 1; }));
    p->_deleteNote(firstId);
    // Two DELETE requests on this path: the refused one from before and the one that has just gone
    // through. Waiting for the count keeps the test from going on before the second is sent.
    ASSERT_TRUE(waitUntil([&] { return waitUntilQuiet() && backend.count(QStringLiteral("DELETE"), removePath) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return waitUntilQuiet() && !p->loadingNotes(); }));
    // The list as the newer reload left it. The held answer would replace it with the single note
    // "old", so a difference after the release means the older reload won.
    const QJsonArray newest = p->notes();
    backend.releaseHeld(notesPath);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 0 && waitUntilQuiet(); }));
    EXPECT_EQ(p->notes(), newest);
    for (const QJsonValue& n : p->notes()) EXPECT_NE(n.toObject().value(QLatin1String("id")).toString(), firstId);
}

TEST_F(TrainerDashboardTest, CompactWindowsListCardsWithFiltersAndOpenTheClientPage) {
    ASSERT_TRUE(openDashboard(QSize(1000, 700)));
    TrainerDashboardScreen* d = dashboard();
    ASSERT_FALSE(d->isDesktop());
    // The clients who hired the trainer directly come from a read of their own, which
    // openDashboard() does not wait for. Before it ends the totals below would be too low.
    ASSERT_TRUE(waitUntil([&] { return d->directHireRows().size() == 3; }));
    const auto counts = d->counts();
    // The bundle has 25 clients and the direct hires are 3, but the total is 27 and not 28: one of
    // the three is in the bundle too and is counted once.
    EXPECT_EQ(counts.total, 27) << "two clients hired the trainer directly only";
    EXPECT_EQ(counts.direct, 3);
    EXPECT_EQ(d->mobileList()->clientModel()->rowCount(), 27);
    keepShot(QStringLiteral("dashboard-mobile.png"));

    // Shift+R over the cards reloads the bundle and the direct hires side by side.
    const int bundles = backend.count(kGet, QStringLiteral("/api/trainer/data"));
    const int hires = backend.count(kGet, QStringLiteral("/api/trainer/direct-hire-clients"));
    d->mobileList()->viewport()->setFocus();
    QTest::keyClick(d->mobileList()->viewport(), Qt::Key_R, Qt::ShiftModifier);
    // Both counts have to rise. One key press starts the two reads, and the order in which they
    // reach the backend is left open.
    ASSERT_TRUE(waitUntil([&] {
        return backend.count(kGet, QStringLiteral("/api/trainer/data")) > bundles &&
               backend.count(kGet, QStringLiteral("/api/trainer/direct-hire-clients")) > hires && waitUntilQuiet();
    }));

    click(waitShown(QStringLiteral("mobileFilterButton")));
    QWidget* direct = nullptr;
    // The entry's label carries the count, so finding "Diretti · 3" checks the number as well.
    // When it is not found, the message lists the menu labels there are, with + for a visible one
    // and - for a hidden one.
    ASSERT_TRUE(waitUntil([&] { return (direct = testsupport::menuEntryLabelled(app.get(), QStringLiteral("Diretti · 3"))) != nullptr; }))
        << [&] {
               QStringList seen;
               for (QLabel* l : app->findChildren<QLabel*>(QStringLiteral("menuLabel"))) seen << l->text() + (l->isVisible() ? "+" : "-");
               return seen.join(QLatin1Char('|')).toStdString();
           }();
    EXPECT_TRUE(testsupport::menuEntryLabelled(app.get(), QStringLiteral("Inattivi · ") + QString::number(counts.inactive)));
    keepShot(QStringLiteral("dashboard-mobile-filters.png"));
    click(direct);
    ASSERT_TRUE(waitUntil([&] { return d->filterKey() == QStringLiteral("direct"); }));
    EXPECT_EQ(d->mobileList()->clientModel()->rowCount(), 3);
    EXPECT_EQ(labelText(QStringLiteral("filterChipLabel")), QStringLiteral("Diretti"));
    click(waitShown(QStringLiteral("filterChip")));
    // Pressing the chip removes the filter it stands for. The change is made during the click
    // itself, so no wait is needed before the 27 rows are checked.
    EXPECT_EQ(d->filterKey(), QStringLiteral("all"));
    EXPECT_EQ(d->mobileList()->clientModel()->rowCount(), 27);

    // A card opens the action menu; an at-risk client shows "A Rischio" in red.
    QString atRisk;
    // The loop does not stop at a match, so it ends with the last at-risk client of the bundle.
    // Any of them would do for the checks that follow.
    for (const TrainerClient& c : d->bundle()->clients)
        if (c.status == QLatin1String("at_risk")) atRisk = c.id;
    ASSERT_FALSE(atRisk.isEmpty());
    clickClient(d->mobileList(), atRisk);
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientActionModal")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("actionModalStatus")), QStringLiteral("A Rischio"));
    // The colour is compared as one number, alpha first: FF is fully opaque, then red EF, green 44
    // and blue 44.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("actionModalStatus"))->property("statusColor").value<QColor>().rgba(), 0xFFEF4444);
    click(waitShown(QStringLiteral("action_details")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientDetailsMobilePage")) != nullptr; }));
    ClientWorkoutLogPanel* p = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (p = panel()) && panelLoaded(p) && waitUntilQuiet(); }));
    EXPECT_TRUE(p->compact());
    EXPECT_EQ(p->client().id, atRisk);
    keepShot(QStringLiteral("dashboard-mobile-client.png"));
    click(waitShown(QStringLiteral("clientPageBack")));
    // The client page must be gone before the next card is clicked, since it would otherwise lie
    // over the list.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientDetailsMobilePage")) == nullptr; }));

    // "Vedi Programma" opens that client's workouts tab, for each client.
    for (const QString& id : {atRisk, QString(kGiulia)}) {
        SCOPED_TRACE(id.toStdString());
        clickClient(d->mobileList(), id);
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientActionModal")) != nullptr; }));
        click(waitShown(QStringLiteral("action_program")));
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientDetailsMobilePage")) != nullptr; }));
        // p is set again in each round, inside the wait, because the page of the round before has
        // been closed along with its panel.
        ASSERT_TRUE(waitUntil([&] { return (p = panel()) && panelLoaded(p) && waitUntilQuiet(); }));
        EXPECT_EQ(p->client().id, id);
        EXPECT_EQ(p->currentTab(), 0);
        click(waitShown(QStringLiteral("clientPageBack")));
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientDetailsMobilePage")) == nullptr; }));
    }
}

TEST_F(TrainerDashboardTest, MessagingAClientOpensTheirConversation) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    clickClient(d->desktopList(), kGiulia);
    ASSERT_TRUE(waitPanel());
    const QString list = QStringLiteral("/api/messages/conversations");
    backend.script(kGet, list, fake::Reply::detail(500, QStringLiteral("Chat non raggiungibile")), 1);
    click(waitShown(QStringLiteral("clientHeaderMessage")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Errore apertura chat: Chat non raggiungibile"); }));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(openSidePanelHost(), nullptr) << "a failed list opens nothing";

    click(waitShown(QStringLiteral("clientHeaderMessage")));
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() != nullptr && waitUntilQuiet(); }));
    // At least the read that failed and the one made by the second press. The bound is open, as
    // the chat panel may read the list for itself once it is open.
    EXPECT_GE(backend.count(kGet, list), 2);
    keepShot(QStringLiteral("dashboard-chat.png"));
}

// An assessment as the backend may store it, with values the form has no place for: 50 minutes,
// which is not among its choices, a posture flag it does not know, and a text where it expects a
// boolean. The weight and the date tell the assessments apart.
QJsonObject assessmentOf(const char* id, const char* date, double weight) {
    return {{"id", id}, {"date", date},
            {"data", QJsonObject{{"dati_base", QJsonObject{{"altezza_cm", 175.0}, {"peso_kg", weight}, {"tempo_disponibile_min", 50}}},
                                 {"tipologia_corporea", "mesomorfo"},
                                 {"analisi_posturale", QJsonObject{{"flags", QJsonArray{"zz_sconosciuto", "cifosi"}}, {"altro", ""}}},
                                 {"stile_di_vita", QJsonObject{{"fumatore", "no"}}}}}};
}

TEST_F(TrainerDashboardTest, AssessmentsAreCreatedEditedAndDeletedOneActionAtATime) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    const QString list = QStringLiteral("/api/trainer/client/") + kLuca + QStringLiteral("/assessments");
    // The first read of the list is answered with an empty one, which brings up the view for a
    // client without assessments. Later reads are not scripted.
    backend.script(kGet, list, fake::Reply::json(QJsonArray()), 1);
    clickClient(d->desktopList(), kLuca);
    ASSERT_TRUE(waitPanel());
    ClientWorkoutLogPanel* p = panel();
    p->setCurrentTab(2);
    ClientAssessmentForm* form = p->assessmentForm();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("assessmentsCreateFirst")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("assessmentsEmptyText")), QStringLiteral("Nessuna valutazione per questo cliente"));

    // The first one: today's date and the client's height and weight, in this key order.
    const TrainerClient luca = p->client();
    click(waitShown(QStringLiteral("assessmentsCreateFirst")));
    ASSERT_TRUE(waitUntil([&] { return p->assessments().size() == 1 && !form->isBusy() && waitUntilQuiet(); }));
    // The raw bytes are compared because a parsed object would lose the order of the keys:
    // QJsonObject sorts them, which would put "data" before "date", while the request has "date"
    // first.
    const QByteArray created = backend.requests(QStringLiteral("POST"), list).last().body;
    // The first arg() fills %1 with the date; the second takes two values and fills %2 and %3 in
    // one go. The numbers pass through formNumber(), so a whole height is written without
    // decimals, as in the form.
    EXPECT_EQ(created, QStringLiteral("{\"date\":\"%1\",\"data\":{\"dati_base\":{\"altezza_cm\":%2,\"peso_kg\":%3}}}")
                           .arg(core::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(formNumber(*luca.heightCm), formNumber(*luca.weight))
                           .toUtf8());
    EXPECT_TRUE(form->editable());
    keepShot(QStringLiteral("dashboard-client-assessment.png"));

    // Typing 72,5 sends 72.5; an empty height null; a chip picked twice clears its choice.
    form->heightField()->clear();
    form->weightField()->setFocus();
    form->weightField()->selectAll();
    QTest::keyClicks(form->weightField(), QStringLiteral("72,5a"));
    // The comma is accepted and kept as typed in the field. It becomes a point only in the saved
    // number, as the body below shows with 72.5.
    EXPECT_EQ(form->weightField()->text(), QStringLiteral("72,5")) << "letters cannot be typed";
    EXPECT_TRUE(form->isDirty());
    EXPECT_TRUE(form->weightField()->hasFocus()) << "the field keeps the focus while the form turns dirty";
    // The first press chooses "endomorfo" and the second takes it back, so the body below has null
    // for the body type. The goals further down are a list instead, where two different chips both
    // stay chosen.
    click(form->chip(QStringLiteral("tipologia"), QStringLiteral("endomorfo")));
    click(form->chip(QStringLiteral("tipologia"), QStringLiteral("endomorfo")));
    click(form->chip(QStringLiteral("obiettivi"), QStringLiteral("fitness_generale")));
    click(form->chip(QStringLiteral("obiettivi"), QStringLiteral("calo_peso")));
    click(waitShown(QStringLiteral("assessmentSave")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Valutazione salvata") && !form->isDirty() && waitUntilQuiet(); }));
    const QString id = form->selectedId();
    // A save sends the whole form, not just what changed. A cleared number or an open choice goes
    // as null, a group of flags without a pick as an empty list, an empty text as "". The goals
    // were pressed as fitness_generale, then calo_peso, and go out sorted.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/trainer/assessments/") + id).last().body,
              QByteArray("{\"data\":{\"dati_base\":{\"altezza_cm\":null,\"peso_kg\":72.5,\"frequenza_settimanale\":null,"
                         "\"tempo_disponibile_min\":null},\"tipologia_corporea\":null,\"analisi_posturale\":{\"flags\":[],\"altro\":\"\"},"
                         "\"patologie\":{\"flags\":[],\"altro\":\"\"},\"obiettivi\":{\"flags\":[\"calo_peso\",\"fitness_generale\"],"
                         "\"altro\":\"\"},\"anamnesi\":{\"infortuni\":\"\",\"interventi\":\"\",\"sport\":\"\"},\"stile_di_vita\":"
                         "{\"sonno\":null,\"stress\":null,\"lavoro\":null,\"fumatore\":null}}}"));

    // While a create runs, the bin does nothing: a deleted assessment is never saved back.
    const QString remove = QStringLiteral("/api/trainer/assessments/") + id;
    // With the answers of this path held, the create started by the next click stays unfinished
    // and the form busy until the release below.
    backend.setAnswersHeld(true, list);
    click(waitShown(QStringLiteral("assessmentNew")));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(list) == 1; }));
    EXPECT_TRUE(form->isBusy());
    // Called directly to reach the form's own check, whatever state the button is in. The events
    // are processed after it, so that a dialog, had one been asked for, would be on screen by the
    // time of the check.
    form->_deleteAssessment();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("appDialogConfirm"))) << "no question while busy";
    backend.setAnswersHeld(false, list);
    backend.releaseHeld(list);
    ASSERT_TRUE(waitUntil([&] { return p->assessments().size() == 2 && !form->isBusy() && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), remove), 0);
}

TEST_F(TrainerDashboardTest, OlderAssessmentsAreReadOnlyAndTheStoredValuesComeBackAsWritten) {
    ASSERT_TRUE(openDashboard());
    TrainerDashboardScreen* d = dashboard();
    const QString list = QStringLiteral("/api/trainer/client/") + kLuca + QStringLiteral("/assessments");
    backend.script(kGet, list,
                   fake::Reply::json(QJsonArray{assessmentOf("a3", "2026-03-05", 72.5), assessmentOf("a2", "2026-01-10", 74),
                                                assessmentOf("a1", "2025-11-02", 76)}),
                   1);
    clickClient(d->desktopList(), kLuca);
    ASSERT_TRUE(waitPanel());
    ClientWorkoutLogPanel* p = panel();
    p->setCurrentTab(2);
    ClientAssessmentForm* form = p->assessmentForm();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("assessmentHeader")) != nullptr; }));
    // The list comes newest first and the form opens on its first entry, so "a3" of March is the
    // one shown and the only one that can be edited.
    EXPECT_EQ(form->selectedId(), QStringLiteral("a3"));
    EXPECT_EQ(form->heightField()->text(), QStringLiteral("175"));
    EXPECT_EQ(form->weightField()->text(), QStringLiteral("72.5"));
    // The chip is first checked to exist: the stored 50 lies near 60, and this shows that the form
    // does not round it to the nearest choice.
    EXPECT_TRUE(form->chip(QStringLiteral("tempo"), QStringLiteral("60")) && !form->chip(QStringLiteral("tempo"), QStringLiteral("60"))->property("selected").toBool())
        << "50 is not a choice: nothing selected";
    EXPECT_TRUE(form->chip(QStringLiteral("posturale"), QStringLiteral("cifosi"))->property("selected").toBool());
    EXPECT_FALSE(form->chip(QStringLiteral("fumatore"), QStringLiteral("no"))->property("selected").toBool()) << "a text is not a boolean";
    // Read straight from the form, without a save, to see what an untouched assessment would send
    // back.
    const QJsonObject data = form->_collectAssessmentData();
    // Stored as zz_sconosciuto, cifosi and collected as cifosi, zz_sconosciuto. The unknown flag
    // has no chip, so without this a save would quietly lose it.
    EXPECT_EQ(data.value("analisi_posturale").toObject().value("flags").toArray(), (QJsonArray{"cifosi", "zz_sconosciuto"}))
        << "a flag outside the catalogue is sent back, sorted";
    // The unknown values of single choices behave differently from flags: with no chip selected,
    // the 50 and the text "no" are both collected as null.
    EXPECT_TRUE(data.value("dati_base").toObject().value("tempo_disponibile_min").isNull());
    EXPECT_TRUE(data.value("stile_di_vita").toObject().value("fumatore").isNull());

    // An edit, then another assessment: the edit is dropped and said so; the older one is read-only.
    QTest::keyClicks(form->heightField(), QStringLiteral("1"));
    form->choose(QStringLiteral("a2"));
    EXPECT_EQ(shownToastText(), QStringLiteral("Modifiche non salvate scartate"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("assessmentReadOnly")) != nullptr; }));
    EXPECT_FALSE(form->editable());
    EXPECT_FALSE(form->heightField()->isEnabled());
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("assessmentSave"))->isShownEnabled());
    keepShot(QStringLiteral("dashboard-client-assessment-history.png"));

    // "Nuova" seeds from the latest, not from the one on screen.
    click(waitShown(QStringLiteral("assessmentNew")));
    ASSERT_TRUE(waitUntil([&] { return p->assessments().size() == 4 && !form->isBusy() && waitUntilQuiet(); }));
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), list).last().jsonObject();
    // The older "a2" on screen weighs 74 and the latest "a3" 72.5, so this number tells which of
    // the two the new one was seeded from.
    EXPECT_EQ(sent.value("data").toObject().value("dati_base").toObject().value("peso_kg").toDouble(), 72.5);

    // The bin asks first, then deletes the one shown and selects the next.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/trainer/assessments/a2"), fake::Reply::empty(), 1);
    // The new assessment took the selection, so "a2" is chosen again before the bin is pressed. It
    // is known only from the scripted list, and its removal is answered by a script as well.
    form->choose(QStringLiteral("a2"));
    click(waitShown(QStringLiteral("assessmentDelete")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    // The stored 2026-01-10 is worded day first. The date also proves that the question is about
    // the assessment on screen and not about the latest.
    EXPECT_EQ(labelText(QStringLiteral("appDialogMessage")), QStringLiteral("La valutazione del 10/01/2026 verrà eliminata definitivamente."));
    click(waitShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(waitUntil([&] { return p->assessments().size() == 3 && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/trainer/assessments/a2")), 1);
    EXPECT_TRUE(form->editable()) << "the first of the list is selected again";
}

// From the keyboard and for a screen reader: the client list's rows open
// from Return; the record's "Allenamenti / Progresso / Note" are a row of
// tabs (one Tab stop, the arrows choose, the shown one selected, each
// chosen by its press).
TEST_F(TrainerDashboardTest, TheClientRowsOpenFromTheKeyboardAndTheRecordsTabsAreTabs) {
    ASSERT_TRUE(openDashboard());
    app->activateWindow();
    // A widget has the keyboard focus only in an active window, so the hasFocus() check below
    // needs the window to be active, not merely shown.
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    TrainerDashboardScreen* d = dashboard();
    TrainerClientListView* list = d->desktopList();
    ASSERT_TRUE(list);
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(rows && rows->childCount() > 0);
    // The rows are drawn by the view and are not widgets, so a screen reader learns of them
    // through the list's accessible children. Each is to be a list item with a press as its single
    // action.
    EXPECT_EQ(rows->child(0)->role(), QAccessible::ListItem);
    ASSERT_TRUE(rows->child(0)->actionInterface());
    EXPECT_EQ(rows->child(0)->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus()) << "the list is a Tab stop";
    // Taking the focus also makes the first row the current one, so Return has a row to act on
    // without an arrow key being pressed first.
    ASSERT_EQ(list->currentIndex().row(), 0);
    const QString firstName = list->clientModel()->entries().first().client.name;
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return d->selectedClient() && d->selectedClient()->name == firstName; }));
    ASSERT_TRUE(waitPanel());

    QWidget* tabs = waitShown(QStringLiteral("clientPanelTabs"));
    ASSERT_TRUE(tabs);
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(tabs);
    EXPECT_EQ(strip->role(), QAccessible::PageTabList);
    ASSERT_EQ(strip->childCount(), 3);
    EXPECT_EQ(strip->child(0)->text(QAccessible::Name), QStringLiteral("Allenamenti"));
    EXPECT_EQ(strip->child(2)->text(QAccessible::Name), QStringLiteral("Note"));
    EXPECT_EQ(strip->child(1)->role(), QAccessible::PageTab);
    // The strip's interface is kept and asked again after each change, so the states read below
    // are the current ones and not a copy from this moment.
    EXPECT_TRUE(strip->child(0)->state().selected);
    EXPECT_TRUE(tabs->focusPolicy() & Qt::TabFocus) << "the tabs are a Tab stop";
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(panel()->currentTab(), 1);
    EXPECT_TRUE(strip->child(1)->state().selected);
    EXPECT_FALSE(strip->child(0)->state().selected);
    // The third way to choose a tab, besides the mouse and the arrows: the press a screen reader
    // sends. It must change the panel itself and not only the tab's state.
    strip->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(panel()->currentTab(), 2);
    // The checks end here. What follows only sets up the picture with the focus ring, so a run
    // without pictures leaves early.
    if (qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) return;
    // The ring on the record's tabs, for the pictures of the program.
    QTest::keyClick(tabs, Qt::Key_Left);
    // Two steps left, from the third tab back to the first, so the picture shows the ring on
    // "Allenamenti".
    QTest::keyClick(tabs, Qt::Key_Left);
    keepShot(QStringLiteral("focus-ring-record-tabs-1440x900.png"));
}

// At the compact size: a card of the list opens its actions from Return, and
// the client page's record tabs are reached and chosen from the keyboard.
TEST_F(TrainerDashboardTest, AtTheCompactSizeACardOpensFromReturnAndThePagesTabsAreTabsToo) {
    ASSERT_TRUE(openDashboard(QSize(1000, 700)));
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    TrainerDashboardScreen* d = dashboard();
    ASSERT_FALSE(d->isDesktop());
    TrainerClientListView* cards = d->mobileList();
    cards->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cards->hasFocus());
    ASSERT_TRUE(cards->currentIndex().isValid());
    // On a card Return does what a click does in this layout: it opens the action menu, and the
    // client page is reached from there. In the wide list it selects the client directly.
    QTest::keyClick(cards, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientActionModal")) != nullptr; })) << "Return opened no card";
    click(waitShown(QStringLiteral("action_details")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("clientDetailsMobilePage")) != nullptr; }));
    ASSERT_TRUE(waitPanel());
    QWidget* tabs = waitShown(QStringLiteral("clientPanelTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tabs)->role(), QAccessible::PageTabList);
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(panel()->currentTab(), 1);
    keepShot(QStringLiteral("focus-ring-record-tabs-1000x700.png"));
}


// The client rows (wide) and cards (compact) shape each text they show once:
// the list's first paint lays out the name, the plan line and the tags of
// each row it shows a single time (not once to elide it, once to draw it and
// once more to measure what was drawn), and a paint of the same rows, as on
// a hover, a selection or the window's next frame, shapes none again.
TEST_F(TrainerDashboardTest, TheClientRowsShapeEachTextOnceAndAPaintOfTheSameRowsShapesNone) {
    struct Case {
        QSize size;
        bool cards;
    };
    ASSERT_TRUE(openDashboard());
    // Both layouts are tested in one app by resizing its window, which makes the page swap its
    // list. The page's list serves as the source of the clients and as a second list to repaint.
    for (const Case& k : {Case{{1440, 900}, false}, Case{{1000, 700}, true}}) {
        SCOPED_TRACE(k.size.width());
        app->resize(k.size);
        TrainerDashboardScreen* d = dashboard();
        ASSERT_TRUE(waitUntil([&] {
            TrainerClientListView* l = k.cards ? d->mobileList() : d->desktopList();
            return l && l->isVisible() && waitUntilQuiet();
        }));
        TrainerClientListView* shownList = k.cards ? d->mobileList() : d->desktopList();
        ASSERT_TRUE(shownList && shownList->isVisible());
        ASSERT_GT(shownList->clientModel()->rowCount(), 3);

        // A list of the same clients made now, so that its first paint is the
        // one counted; wide enough that no text is cut short (a text cut to
        // its room is measured whole first, once).
        auto* list = new TrainerClientListView(k.cards, window());
        list->setGeometry(0, 0, 900, 420);
        list->clientModel()->setEntries(shownList->clientModel()->entries());
        // Counts the paint events and lets them through: returning false leaves the event to the
        // viewport, so the rows are really drawn.
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++count;
                return false;
            }
        } paints;
        // An item view draws its rows on the viewport, so the paint events to be counted go there
        // and not to the list itself.
        list->viewport()->installEventFilter(&paints);
        // The counter is shared by all the lists in the program and keeps growing, so the test
        // works with differences and takes the start value just before its own list is shown.
        const int before = TrainerClientDelegate::textsShaped();
        list->show();
        // The new list shares the window with the page. It is raised above its siblings, since a
        // widget that is covered may get no paint at all.
        list->raise();
        list->viewport()->update();
        ASSERT_TRUE(waitUntil([&] { return paints.count >= 1; }));
        const int firstPaint = TrainerClientDelegate::textsShaped() - before;
        // The texts the rows on the screen show: the name and the plan line, then each tag (the expiry on a card).
        int texts = 0;
        for (int row = 0; row < list->clientModel()->rowCount(); ++row) {
            // Rows outside the viewport are not drawn and their texts not shaped, so they must not
            // add to the limit.
            if (!list->visualRect(list->clientModel()->index(row)).intersects(list->viewport()->rect())) continue;
            const trainer_clients::ClientEntry& e = list->clientModel()->entryAt(row);
            // The limit for one row: a private client of a named gym who did not come by a link
            // has the name, the plan line and two tags in the wide list, so 2 + 1 + 0 + 1 = 4. On
            // a card the only extra is an expiry that is present and not empty.
            texts += 2;
            if (k.cards) {
                texts += e.client.planExpiry && !e.client.planExpiry->isEmpty() ? 1 : 0;
            } else {
                texts += (e.client.isPrivate ? 1 : 0) + (e.client.viaLink ? 1 : 0) + (e.client.gymName && !e.client.gymName->isEmpty() ? 1 : 0);
            }
        }
        ASSERT_GT(texts, 0);
        // Without this the limit below would also hold for a paint that drew no rows.
        EXPECT_GT(firstPaint, 0);
        EXPECT_LE(firstPaint, texts) << "the first paint shaped a text more than once";

        // The same rows painted again (as on a hover or the next frame): nothing is shaped again.
        const int again = TrainerClientDelegate::textsShaped();
        // repaint() draws before it returns, where update() would only ask for a later paint, so
        // the counter can be read on the next line. The page's own list is repainted too, as its
        // rows were drawn long before.
        list->viewport()->repaint();
        shownList->viewport()->repaint();
        EXPECT_EQ(TrainerClientDelegate::textsShaped() - again, 0) << "shaped again by a paint of the same rows";
        list->viewport()->removeEventFilter(&paints);
        // The list is a child of the window and would otherwise live as long as it does, lying
        // over the page in the second round. The filter is a local object and is taken off before
        // it goes.
        delete list;
    }
}

// A layout of the page made when the bundle comes or the window crosses the
// wide limit: the window's paint that first shows it draws the counts and
// the search, and the client list (every row's texts shaped for the first
// time) on a later paint of its own; the list is there at once for the
// keyboard and a screen reader.
TEST_F(TrainerDashboardTest, ANewLayoutsClientListIsPaintedAfterItsCountsAndSearch) {
    // Starts compact, so the wide layout does not exist yet and is made under the test's eyes by
    // the resize further down.
    ASSERT_TRUE(openDashboard(QSize(1000, 700)));
    // The window's paints, the first paint that drew each widget, and the
    // rows' texts shaped before each paint (a list's rows draw their texts
    // shaped for the first time: a paint that drew the list shaped some).
    struct Watch : QObject {
        QWidget* window = nullptr;
        int paints = 0;
        // Entry i is the number of texts shaped before paint i + 1. What a paint shaped is the
        // difference between its entry and the next one, or the present count for the last paint.
        QList<int> shapedBefore;  // before paint 1, 2, ...
        // Holds the number of the window's paint during which a widget was first drawn. Later
        // paints of the same widget do not change it.
        QHash<QObject*, int> firstAt;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // A window's pending repaints are carried out when it gets its UpdateRequest event.
            // The filter sees the event before the window does, so the count stored here is from
            // before the paint, and the Paint events that follow fall under the new number.
            if (watched == window && event->type() == QEvent::UpdateRequest) {
                shapedBefore.append(TrainerClientDelegate::textsShaped());
                ++paints;
            }
            if (event->type() == QEvent::Paint && !firstAt.contains(watched)) firstAt.insert(watched, paints);
            return false;
        }
        // The first paint in which the rows were drawn (0 when none was).
        int rowsFirstPainted() const {
            // Looks for the first paint after which the count is higher. With 40 and 40 stored and
            // 65 now, paint 1 shaped nothing (40 to 40) and paint 2 shaped 25 texts, so the answer
            // is 2.
            for (int i = 0; i < shapedBefore.size(); ++i) {
                const int after = i + 1 < shapedBefore.size() ? shapedBefore.at(i + 1) : TrainerClientDelegate::textsShaped();
                if (after > shapedBefore.at(i)) return i + 1;
            }
            return 0;
        }
    };
    const auto check = [&](TrainerDashboardScreen* d, const Watch& watch, bool cards) {
        TrainerClientListView* list = cards ? d->mobileList() : d->desktopList();
        QWidget* search = d->searchField();
        // The search must have been drawn while the filter was on; for a widget not in the table
        // value() would give 0, and the comparison below would pass without proof.
        ASSERT_TRUE(list && search && watch.firstAt.contains(search));
        ASSERT_GT(watch.rowsFirstPainted(), 0);
        // Strictly later: the same number would mean that the rows were shaped within the very
        // paint that first brought up the search.
        EXPECT_GT(watch.rowsFirstPainted(), watch.firstAt.value(search)) << "the rows painted with the page's first frame";
        // Its rows are read and reached at once.
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(rows && rows->childCount() > 0);
        EXPECT_TRUE(list->focusPolicy() & Qt::TabFocus);
    };
    {
        SCOPED_TRACE("wide, made when the window crosses the limit");
        TrainerDashboardScreen* d = dashboard();
        ASSERT_TRUE(d && !d->isDesktop());
        Watch watch;
        watch.window = app.get();
        // A filter on the application sees the events of its widgets, also of those that do not
        // exist yet. It has to be in place before the resize, as the new layout and its first
        // paint come out of that.
        qApp->installEventFilter(&watch);
        app->resize(1440, 900);
        ASSERT_TRUE(waitUntil([&] { return d->desktopList() && d->desktopList()->isVisible() && watch.rowsFirstPainted() > 0 && waitUntilQuiet(); }));
        // Taken off before the checks, so that paints caused by them are not recorded and the
        // local filter does not outlive its scope while still installed.
        qApp->removeEventFilter(&watch);
        check(d, watch, false);
    }
    {
        SCOPED_TRACE("compact, made when the page shows with the bundle known");
        QWidget host;
        host.resize(1000, 700);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, testsupport::kWaitMs));
        // The empty host gets its own first paint out of the way before the watch starts, so the
        // paints that are counted belong to the page put into it.
        ASSERT_TRUE(waitUntilQuiet());
        Watch watch;
        watch.window = &host;
        qApp->installEventFilter(&watch);
        // A second page on the container of the running session, where the bundle is loaded
        // already, so its layout is made as soon as it shows and not when an answer arrives. It is
        // a child of the host and goes with it at the end of the block.
        auto* d = new TrainerDashboardScreen(session->container(), &host);
        d->setGeometry(host.rect());
        d->show();
        ASSERT_TRUE(waitUntil([&] { return d->mobileList() && d->mobileList()->isVisible() && watch.rowsFirstPainted() > 0 && waitUntilQuiet(); }));
        qApp->removeEventFilter(&watch);
        check(d, watch, true);
    }
}
}  // namespace trainer_dashboard_test
