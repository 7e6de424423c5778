// The diet planner's week in the real program as the demo nutritionist,
// against the fake backend: foods dropped into meal slots with their
// amount, the day's totals, removing, copying a day, emptying the week; the
// commit (targets, then days 0–6), its refusals, the removal, the read-back
// of the backend's plan, and the PDF read back from the downloads folder.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "screens/nutritionist/nutritionist_planner_fixture.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_diet_pdf.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/pdf_text.h"
#include "support/session_harness.h"
#include "support/window_driver.h"
#include "config/client_colors.h"
#include "core/ordered_worker.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/focus_ring.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QSemaphore>
#include <QThread>
#include <QStandardPaths>
#include <atomic>

namespace nutritionist_week_planner_test {

using testsupport::shownToastText;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

namespace np = nutri_plan;

const QString kTommaso = QStringLiteral("m-113");  // no plan on the backend
const QString kSara = QStringLiteral("m-102");
const QString kPost = QStringLiteral("POST");

np::FoodPtr builtIn(const char* id) {
    for (const np::FoodPtr& f : np::builtInFoods())
        if (f->id == QLatin1String(id)) return f;
    return nullptr;
}

class NutritionistWeekPlannerTest : public testsupport::NutritionistPlannerFixture {
protected:
    QList<fake::RecordedRequest> dietRequests(const QString& clientId) {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == kPost && (r.path == QStringLiteral("/api/nutritionist/assign_diet") ||
                                      r.path == "/api/nutritionist/client/" + clientId + "/weekly-meal-plan"))
                out << r;
        return out;
    }
};

TEST_F(NutritionistWeekPlannerTest, DroppedFoodsMakeTheDayAndTheCommitSendsTheWeekInOrder) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kTommaso));
    NutriFoodPlannerView* view = d->plannerView();
    EXPECT_EQ(view->dayTitle()->text(), QStringLiteral("Lunedì"));
    EXPECT_EQ(view->slotCards().size(), 5);
    const auto assignEnabled = [&] {
        auto* assign = qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriAssignDiet")));
        return assign && assign->isShownEnabled();
    };
    EXPECT_FALSE(assignEnabled()) << "nothing to assign yet";

    // An amount that is not a whole number of at least 1 keeps the dialog open.
    sendDrop(view->slotCard(QStringLiteral("pranzo")), *builtIn("pollo"));
    ASSERT_TRUE(waitShown(QStringLiteral("nutriAmountDialog")));
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("tanto"), QString()}) {
        type(QStringLiteral("nutriAmountInput"), bad);
        click(waitShown(QStringLiteral("nutriAmountAdd")));
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("nutriAmountDialog"))) << bad.toStdString();
        // It says so, and the keyboard is back in the field.
        EXPECT_EQ(qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriAmountLive")))->text(),
                  QStringLiteral("Scrivi una quantità di almeno 1 g"))
            << bad.toStdString();
        QWidget* field = shown<QWidget>(QStringLiteral("nutriAmountInput"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->window()->focusWidget(), field) << bad.toStdString();
    }
    type(QStringLiteral("nutriAmountInput"), QStringLiteral("150"));
    EXPECT_EQ(qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriAmountLive")))->text(),
              QStringLiteral("≈ 248 kcal  ·  P47g  C0g  G6g"));
    click(waitShown(QStringLiteral("nutriAmountAdd")));
    ASSERT_TRUE(waitUntil([&] { return view->slotCard(QStringLiteral("pranzo"))->entries().size() == 1; }));
    EXPECT_TRUE(view->totalsLabel()->text().startsWith(QStringLiteral("247,5 kcal"))) << view->totalsLabel()->text().toStdString();
    EXPECT_TRUE(view->totalsLabel()->text().contains(QStringLiteral("P 46,5g · C 0g · F 6g")));

    dropWithAmount(d, "uova", QStringLiteral("colazione"), QStringLiteral("2"), QStringLiteral("qty"));
    const QList<np::AssignedFood> breakfast = view->slotCard(QStringLiteral("colazione"))->entries();
    ASSERT_EQ(breakfast.size(), 1);
    EXPECT_EQ(breakfast.first().amountLabel(), QStringLiteral("×2 (~120g)"));
    dropWithAmount(d, "pasta", QStringLiteral("pranzo"), QStringLiteral("80"));
    // A tap on a row takes it out at once.
    NutriSlotCard* lunch = view->slotCard(QStringLiteral("pranzo"));
    ASSERT_EQ(lunch->entries().size(), 2);
    QTest::mouseClick(lunch, Qt::LeftButton, Qt::NoModifier, lunch->rowRect(1).center());
    EXPECT_EQ(lunch->entries().size(), 1);
    EXPECT_TRUE(assignEnabled());

    // A calories text that is not a number stops before anything is sent, naming the field.
    type(QStringLiteral("nutriTargetCalories"), QStringLiteral("2000 kcal"));
    click(waitShown(QStringLiteral("nutriAssignDiet")));
    EXPECT_TRUE(waitUntil([] { return shownToastText().contains(QStringLiteral("\"Calorie\"")); }));
    EXPECT_TRUE(dietRequests(kTommaso).isEmpty());

    // A decimal target is read and rounded: the targets, then days 0–6 in order.
    type(QStringLiteral("nutriTargetCalories"), QStringLiteral("1800.0"));
    type(QStringLiteral("nutriTargetFat"), QString());
    click(waitShown(QStringLiteral("nutriAssignDiet")));
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Dieta assegnata al cliente!"); }));
    ASSERT_TRUE(waitUntilQuiet());
    const QList<fake::RecordedRequest> sent = dietRequests(kTommaso);
    ASSERT_EQ(sent.size(), 8);
    const QJsonObject targets = sent.first().jsonObject();
    EXPECT_EQ(sent.first().path, QStringLiteral("/api/nutritionist/assign_diet"));
    EXPECT_EQ(targets.value("calories").toInt(), 1800);
    EXPECT_EQ(targets.value("fat").toInt(), 0);
    for (int day = 0; day < 7; ++day) {
        const QJsonObject body = sent.at(day + 1).jsonObject();
        EXPECT_EQ(body.value("day_of_week").toInt(), day);
        EXPECT_EQ(body.value("client_id").toString(), kTommaso);
        EXPECT_EQ(body.value("meals").toArray().size(), day == 0 ? 2 : 0) << day;
    }
    const QJsonArray monday = sent.at(1).jsonObject().value("meals").toArray();
    EXPECT_EQ(monday.at(0).toObject().value("meal_type").toString(), QStringLiteral("pranzo"));
    EXPECT_EQ(monday.at(0).toObject().value("meal_name").toString(), QStringLiteral("🍗 Pollo (petto) (150g)"));
    EXPECT_EQ(monday.at(1).toObject().value("meal_name").toString(), QStringLiteral("🥚 Uova intere (×2 (~120g))"));
    EXPECT_EQ(monday.at(1).toObject().value("calories").toInt(), 186);
    EXPECT_TRUE(d->hasCommittedDiet(kTommaso));
    // The client is chosen again: record, plan, and the draft still shown.
    ASSERT_TRUE(waitUntil([&] { return d->selectedClient() && !d->loadingClient() && d->plannerView(); }));
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 2);
}

TEST_F(NutritionistWeekPlannerTest, ARefusedCommitKeepsTheDraftUnmarkedAndTheRemovalEmptiesTheWeek) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kTommaso));
    dropWithAmount(d, "salmone", QStringLiteral("cena"), QStringLiteral("120"));
    type(QStringLiteral("nutriTargetCalories"), QString());
    const QString dayPath = "/api/nutritionist/client/" + kTommaso + "/weekly-meal-plan";
    struct Case {
        fake::Reply reply;
        QString toast;
    };
    const QList<Case> cases{
        {fake::Reply::detail(400, QStringLiteral("Giorno non valido")), QStringLiteral("Errore invio dieta: Errore 400: Giorno non valido")},
        {fake::Reply::detail(500, QStringLiteral("Errore interno")), QStringLiteral("Errore invio dieta: Errore 500: Errore interno")},
    };
    for (const Case& c : cases) {
        backend.script(kPost, dayPath, c.reply, 1);
        click(waitShown(QStringLiteral("nutriAssignDiet")));
        EXPECT_TRUE(waitUntil([&] { return shownToastText() == c.toast; })) << shownToastText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !d->sendingDiet() && waitUntilQuiet(); }));
        EXPECT_FALSE(d->hasCommittedDiet(kTommaso));
        EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 1) << "the draft stays";
        EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/nutritionist/assign_diet")), 0) << "an empty \"Calorie\" sends the plan alone";
    }

    // The removal asks, then sends seven empty days; the draft goes.
    const int before = backend.count(kPost, dayPath);
    click(waitShown(QStringLiteral("nutriRemoveDiet")));
    QWidget* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AppActionButton* b : allShown<AppActionButton>())
            if (b->label() == QStringLiteral("Rimuovi")) confirm = b;
        return confirm != nullptr;
    }));
    click(confirm);
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Dieta rimossa da Tommaso Lombardi."); }));
    const QList<fake::RecordedRequest> days = backend.requests(kPost, dayPath).mid(before);
    ASSERT_EQ(days.size(), 7);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(days.at(day).jsonObject().value("day_of_week").toInt(), day);
        EXPECT_TRUE(days.at(day).jsonObject().value("meals").toArray().isEmpty());
    }
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 0);
    EXPECT_FALSE(d->hasCommittedDiet(kTommaso));
}

TEST_F(NutritionistWeekPlannerTest, ARemovalThatFailsHalfwaySaysWhichDaysAreEmptyAndRiprovaFinishesIt) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kTommaso));
    dropWithAmount(d, "salmone", QStringLiteral("cena"), QStringLiteral("120"));
    type(QStringLiteral("nutriTargetCalories"), QString());
    click(waitShown(QStringLiteral("nutriAssignDiet")));
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Dieta assegnata al cliente!"); }));
    ASSERT_TRUE(waitUntil([&] { return !d->sendingDiet() && d->selectedClient() && !d->loadingClient(); }));
    const QString dayPath = "/api/nutritionist/client/" + kTommaso + "/weekly-meal-plan";
    const auto confirmRemoval = [&] {
        click(waitShown(QStringLiteral("nutriRemoveDiet")));
        QWidget* confirm = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (AppActionButton* b : allShown<AppActionButton>())
                if (b->label() == QStringLiteral("Rimuovi")) confirm = b;
            return confirm != nullptr;
        }));
        if (confirm) click(confirm);
    };
    const struct {
        int failingDay;
        const char* toast;
    } cases[] = {
        {0, "Errore rimozione dieta: Errore 500: Errore interno"},
        {2, "Dieta rimossa solo in parte: lunedì e martedì già vuoti per il cliente, gli altri giorni no. Errore 500: Errore interno"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.failingDay);
        int failures = 1;
        backend.setHandler([&, day = cs.failingDay](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method == kPost && r.path == dayPath && r.jsonObject().value("day_of_week").toInt() == day && failures-- > 0)
                return fake::Reply::detail(500, QStringLiteral("Errore interno"));
            return std::nullopt;
        });
        const int before = backend.count(kPost, dayPath);
        confirmRemoval();
        ASSERT_TRUE(waitUntil([&] { return shownToastText() == QString::fromUtf8(cs.toast); })) << shownToastText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !d->sendingDiet(); }));
        EXPECT_EQ(backend.count(kPost, dayPath) - before, cs.failingDay + 1) << "nothing after the failed day";
        EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 1) << "the draft stays";
        EXPECT_TRUE(d->hasCommittedDiet(kTommaso));
        if (cs.failingDay == 0) {
            EXPECT_FALSE(d->dietRemovalLeft(kTommaso)) << "nothing changed: the week is whole";
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("nutriRemoveDietRetry")));
            continue;
        }
        EXPECT_EQ(d->dietRemovalLeft(kTommaso), cs.failingDay);
        // The bar made again on the removal's end shows on the turn after (a widget added to a shown page).
        const QString half =
            QString::fromUtf8("Dieta rimossa solo in parte: lunedì e martedì già vuoti per il cliente, gli altri giorni no.");
        EXPECT_TRUE(waitUntil([&] { return labelText(QStringLiteral("nutriAssignBarText")) == half; }))
            << labelText(QStringLiteral("nutriAssignBarText")).toStdString();
        // "Riprova" empties the days still full, without asking again.
        backend.setHandler({});
        const int resumed = backend.count(kPost, dayPath);
        click(waitShown(QStringLiteral("nutriRemoveDietRetry")));
        ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Dieta rimossa da Tommaso Lombardi."); }));
        const QList<fake::RecordedRequest> rest = backend.requests(kPost, dayPath).mid(resumed);
        ASSERT_EQ(rest.size(), 7 - cs.failingDay);
        for (int i = 0; i < rest.size(); ++i) EXPECT_EQ(rest.at(i).jsonObject().value("day_of_week").toInt(), cs.failingDay + i);
        EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 0);
        EXPECT_FALSE(d->hasCommittedDiet(kTommaso));
        EXPECT_FALSE(d->dietRemovalLeft(kTommaso));
    }
}

TEST_F(NutritionistWeekPlannerTest, TheBackendsPlanFillsAnEmptyDraftAndTheDayCanBeCopiedAndExported) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    // Read back: catalogue foods by name, unknown ones with their own values, the counts covering each day.
    const np::WeeklyPlan draft = d->plannerData().clientDrafts.value(kSara);
    ASSERT_EQ(draft.size(), 7);
    EXPECT_EQ(draft[0].entries(QStringLiteral("pranzo")).at(1).food->id, QStringLiteral("pollo"));
    EXPECT_EQ(draft[0].entries(QStringLiteral("pranzo")).at(0).food->id, QStringLiteral("srv:Pasta integrale"));
    EXPECT_EQ(d->mealsForDay(kSara, 0), 5);
    EXPECT_TRUE(d->hasCommittedDiet(kSara));
    EXPECT_EQ(d->plannerView()->slotCard(QStringLiteral("colazione"))->entries().size(), 2);

    // Another day: next from Sunday wraps to Monday.
    d->setSelectedDay(6);
    click(waitShown(QStringLiteral("nutriDayNext")));
    EXPECT_EQ(d->selectedDay(), 0);
    click(waitShown(QStringLiteral("nutriDayPrev")));
    EXPECT_EQ(d->plannerView()->dayTitle()->text(), QStringLiteral("Domenica"));
    // Fewer meals hide slots but keep their foods in the totals.
    d->setSelectedDay(0);
    const QString totals = d->plannerView()->totalsLabel()->text();
    d->setCurrentMealsPerDay(3);
    EXPECT_EQ(d->plannerView()->slotCards().size(), 3);
    EXPECT_EQ(d->plannerView()->totalsLabel()->text(), totals);

    // Monday copied onto Tuesday and Wednesday: replaced, with Monday's count.
    click(waitShown(QStringLiteral("nutriDayCopy")));
    ASSERT_TRUE(waitShown(QStringLiteral("nutriCopyDayDialog")));
    auto* copy = qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriCopyDayConfirm")));
    EXPECT_FALSE(copy->isShownEnabled());
    click(waitShown(QStringLiteral("nutriCopyDay_1")));
    click(waitShown(QStringLiteral("nutriCopyDay_2")));
    click(copy);
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("\"Lunedì\" copiato in 2 giorni."); }));
    EXPECT_EQ(d->mealsForDay(kSara, 2), 3);
    EXPECT_EQ(np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(1)}}),
              np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(0)}}));

    // The PDF lands in the downloads folder: seven pages, Monday's foods on the first.
    click(waitShown(QStringLiteral("nutriDietPdf")));
    ASSERT_TRUE(waitUntil([] { return shownToastText().startsWith(QStringLiteral("PDF scaricato: ")); }));
    const QString path = shownToastText().mid(QStringLiteral("PDF scaricato: ").size());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("dieta_Sara_Esposito_")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 7);
    const QString text = testsupport::pdfText(pdf);
    const QList<qsizetype> at = testsupport::positionsInOrder(
        text, {"Dieta settimanale", "Cliente: Sara Esposito", "Lunedì", "Colazione", "Alimento", "Pollo (petto)", "150g", "247,5", "Martedì"});
    for (int i = 0; i < at.size(); ++i) EXPECT_GE(at.at(i), 0) << i << "\n" << text.toStdString();
    file.close();

    // Exported again the same day: a free name beside it, the first file untouched.
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::Truncate));
    first.write("the nutritionist's own copy");
    first.close();
    click(waitShown(QStringLiteral("nutriDietPdf")));
    ASSERT_TRUE(waitUntil([&] {
        return shownToastText().startsWith(QStringLiteral("PDF scaricato: ")) && shownToastText() != QStringLiteral("PDF scaricato: ") + path;
    })) << shownToastText().toStdString();
    const QString second = shownToastText().mid(QStringLiteral("PDF scaricato: ").size());
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(path).absolutePath());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the nutritionist's own copy"));
    QFile again(second);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(testsupport::pdfPageCount(again.readAll()), 7);
}

// The week's PDF is drawn on a worker: while its drawing is held the UI
// thread keeps running its events (the test waits on that loop) under the
// preparing dialog, with the button busy; let go, the file lands in the
// downloads folder. Pictures of the dialog when MOVARA_SCREENSHOT_DIR is set.
TEST_F(NutritionistWeekPlannerTest, TheWeeksPdfIsDrawnOnAWorkerUnderThePreparingDialog) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    QSemaphore letGo;
    std::atomic<QThread*> drewOn{nullptr};
    std::atomic<bool> released{false};
    std::atomic<int> draws{0};
    nutri_pdf::setDrawHookForTesting([&] {
        ++draws;
        drewOn = QThread::currentThread();
        released = letGo.tryAcquire(1, 20000);
    });
    struct HookReset {
        QSemaphore& letGo;
        ~HookReset() {
            letGo.release();
            // The worker lets go of the hook before it is cleared.
            if (!core::waitForInOrderJobs(testsupport::kWaitMs)) ADD_FAILURE() << "the worker never finished";
            nutri_pdf::setDrawHookForTesting({});
        }
    } reset{letGo};
    // A bare click: the window driver's click settles, and settling waits for background work.
    auto* button = qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriDietPdf")));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(waitUntil([&] { return drewOn.load() != nullptr; }));
    EXPECT_NE(drewOn.load(), QThread::currentThread()) << "drawn off the UI thread";
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("preparingFileDialog")) != nullptr; }));
    EXPECT_TRUE(d->exportingPdf());
    // The assign bar is made again with its button busy, and a layout shows
    // a new widget on a later turn of the event loop: waits for that button.
    auto busyButton = [&] { return qobject_cast<AppActionButton*>(shown<QWidget>(QStringLiteral("nutriDietPdf"))); };
    ASSERT_TRUE(waitUntil([&] { return busyButton() != nullptr; }));
    AppActionButton* busy = busyButton();
    EXPECT_TRUE(busy->isBusy());
    const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
    keepShotSizes(QStringLiteral("diet-pdf-preparing-") + look);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("preparingFileDialog")));
    // A second press while it draws starts nothing.
    QTest::mouseClick(busy, Qt::LeftButton, {}, busy->rect().center());
    EXPECT_FALSE(released.load());
    letGo.release();
    // Waits for the export to be over, not only for a toast: one left by an
    // earlier export may still be on screen.
    ASSERT_TRUE(waitUntil([&] { return !d->exportingPdf() && shownToastText().startsWith(QStringLiteral("PDF scaricato: ")); }));
    EXPECT_TRUE(released.load());
    EXPECT_EQ(draws.load(), 1);
    EXPECT_FALSE(d->exportingPdf());
    EXPECT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("preparingFileDialog")) == nullptr; }));
    QFile file(shownToastText().mid(QStringLiteral("PDF scaricato: ").size()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 7);
    EXPECT_TRUE(testsupport::pdfText(pdf).contains(QStringLiteral("Cliente: Sara Esposito")));
}

// The copy dialog's days are check boxes a screen reader reads and presses,
// and Space or Return ticks from the keyboard; the copy goes to those ticked.
TEST_F(NutritionistWeekPlannerTest, TheCopyDialogsDaysAreCheckBoxesForAScreenReaderAndTheKeyboard) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    d->setSelectedDay(0);
    click(waitShown(QStringLiteral("nutriDayCopy")));
    ASSERT_TRUE(waitShown(QStringLiteral("nutriCopyDayDialog")));
    auto* copy = qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriCopyDayConfirm")));
    struct Case {
        const char* row;
        const char* name;
        const char* how;  // "reader", "space" or "return"
        bool checkedAfter;
    };
    for (const Case& c : {Case{"nutriCopyDay_1", "Martedì", "reader", true}, Case{"nutriCopyDay_4", "Venerdì", "space", true},
                          Case{"nutriCopyDay_3", "Giovedì", "return", true}, Case{"nutriCopyDay_4", "Venerdì", "reader", false}}) {
        SCOPED_TRACE(std::string(c.row) + " " + c.how);
        QWidget* row = waitShown(QString::fromLatin1(c.row));
        ASSERT_TRUE(row);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(box && box->actionInterface());
        EXPECT_EQ(box->role(), QAccessible::CheckBox);
        EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_TRUE(box->state().checkable);
        EXPECT_EQ(bool(box->state().checked), !c.checkedAfter);
        if (QLatin1String(c.how) == QLatin1String("reader")) {
            ASSERT_TRUE(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, QLatin1String(c.how) == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Return);
        }
        EXPECT_TRUE(waitUntil([&] { return bool(QAccessible::queryAccessibleInterface(row)->state().checked) == c.checkedAfter; }));
        EXPECT_TRUE(copy->isShownEnabled());
    }
    click(copy);
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("\"Lunedì\" copiato in 2 giorni."); })) << shownToastText().toStdString();
    EXPECT_EQ(np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(1)}}),
              np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(0)}}));
    EXPECT_EQ(np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(3)}}),
              np::entryCount({{0, d->plannerData().clientDrafts.value(kSara).value(0)}}));
}

TEST_F(NutritionistWeekPlannerTest, AWeekSentToTheDemoClientIsItsOwnWeeklyPlan) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    const QString giulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");  // "demo.client"
    ASSERT_TRUE(selectClient(d, giulia));
    d->setCurrentMealsPerDay(8);
    dropWithAmount(d, "avocado", QStringLiteral("pre_pranzo"), QStringLiteral("50"));
    type(QStringLiteral("nutriTargetCalories"), QStringLiteral("1900"));
    click(waitShown(QStringLiteral("nutriAssignDiet")));
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Dieta assegnata al cliente!"); }));
    ASSERT_TRUE(waitUntilQuiet());
    fake::GymAccount* client = backend.gym().account(QStringLiteral("demo.client"));
    ASSERT_TRUE(client);
    const QJsonObject reply = backend.gym().dietStore().planReply(*client);
    const QJsonArray monday = reply.value("plan").toObject().value("0").toArray();
    QStringList names;
    for (const QJsonValue& m : monday) names << m.toObject().value("meal_name").toString();
    EXPECT_TRUE(names.contains(QStringLiteral("🥑 Avocado (50g)"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("🍗 Pollo (petto) (150g)")));
    EXPECT_EQ(reply.value("targets").toObject().value("calories").toInt(), 1900);
}

// The accessible names of a widget's children (a list's items, a menu's rows).
QStringList childNames(QWidget* w) {
    QStringList out;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    for (int i = 0; iface && i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i); c && !c->text(QAccessible::Name).isEmpty()) out << c->text(QAccessible::Name);
    return out;
}

QStringList entryLines(const NutriSlotCard* card) {
    QStringList out;
    for (const np::AssignedFood& a : card->entries()) out << (a.food ? a.food->id : QString()) + QLatin1Char(' ') + a.amountLabel();
    return out;
}

// From the keyboard alone: Tab reaches the client list and Enter opens the
// client; Tab from the food search reaches the food list, where each of the
// keys that open a menu opens the food's menu, typed letters and Enter pick
// a meal of the shown day, the amount is typed and Enter adds it, and the
// focus is back on the list. Tab then goes through the day's meals (not the
// form below first); Down and Delete take a row out. A screen reader reads
// the chips, the menu, the meals and their rows, and a row's press takes it out.
TEST_F(NutritionistWeekPlannerTest, TheKeyboardAloneOpensAClientAddsFoodsToMealsAndTakesThemOut) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto tabUntil = [&](QWidget* target, int limit, QList<QWidget*>* passed = nullptr) {
        for (int i = 0; i < limit && focused() && focused() != target; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (passed && focused() != target) *passed << focused();
        }
        return focused() == target;
    };

    // The client list: Tab from its search, typed letters, Enter.
    QWidget* clientSearch = waitShown(QStringLiteral("nutriClientSearch"));
    ASSERT_TRUE(clientSearch && clientSearch->findChild<QLineEdit*>());
    // Under a display server the window takes the keyboard only once active.
    const auto activate = [&] {
        app->activateWindow();
        return QTest::qWaitForWindowActive(app->windowHandle(), testsupport::kWaitMs);
    };
    ASSERT_TRUE(activate());
    clientSearch->findChild<QLineEdit*>()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return focused() == clientSearch->findChild<QLineEdit*>(); }));
    NutriClientListView* clients = d->clientList();
    ASSERT_TRUE(tabUntil(clients, 6));
    EXPECT_TRUE(focus_ring::visible(clients));
    QTest::keyClicks(clients, QStringLiteral("Tom"));
    QTest::keyClick(clients, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return d->selectedClientId() == kTommaso && !d->loadingClient() && d->plannerView() && d->plannerView()->isVisible() &&
               waitUntilQuiet();
    }));

    NutriFoodPlannerView* view = d->plannerView();
    NutriFoodListView* list = view->foodList();
    ASSERT_TRUE(activate());
    type(QStringLiteral("nutriFoodSearch"), QStringLiteral("pollo"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focused())->text(QAccessible::Name), QStringLiteral("Cerca alimento…"));
    ASSERT_TRUE(tabUntil(list, 4));
    EXPECT_TRUE(focus_ring::visible(list));
    // Reached with Tab, the list is brought into the record's view whole.
    ASSERT_TRUE(waitUntil([&] { return list->visibleRegion().boundingRect() == list->rect(); }))
        << "shown " << list->visibleRegion().boundingRect().height() << " of " << list->height();
    EXPECT_EQ(list->currentFoodId(), QStringLiteral("pollo"));
    ASSERT_FALSE(childNames(list).isEmpty());
    EXPECT_EQ(childNames(list).first(), QStringLiteral("Pollo (petto), 165 kcal per 100 g"));

    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;  // the meal's first letters in the menu
        const char* amount;
    } adds[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, "pra", "150"},
        {"Space", Qt::Key_Space, Qt::NoModifier, "cen", "120"},
        {"the menu key", Qt::Key_Menu, Qt::NoModifier, "col", "80"},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, "pra", "90"},
    };
    int added = 0;
    for (const auto& c : adds) {
        QTest::keyClick(list, c.key, c.modifiers);
        QWidget* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = shown<QWidget>(QStringLiteral("appMenu"))) && menu->hasFocus(); })) << c.what;
        EXPECT_EQ(childNames(menu), (QStringList{"Aggiungi a · Lunedì", "Colazione", "Spuntino", "Pranzo", "Merenda", "Cena",
                                                 "Fissa in cima", "Elimina dalla lista"}))
            << c.what;
        QTest::keyClicks(menu, QString::fromLatin1(c.typed));
        QTest::keyClick(menu, Qt::Key_Return);
        QLineEdit* amount = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            amount = qobject_cast<QLineEdit*>(shown<QWidget>(QStringLiteral("nutriAmountInput")));
            return amount && amount->hasFocus() && amount->selectedText() == QStringLiteral("100");
        })) << c.what;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(amount)->text(QAccessible::Name), QStringLiteral("Quantità"));
        QTest::keyClicks(amount, QString::fromLatin1(c.amount));
        QTest::keyClick(amount, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriAmountDialog")) && focused() == list; }))
            << c.what << ": the focus back on the food list";
        ++added;
        EXPECT_TRUE(waitUntil([&] { return np::entryCount(d->plannerData().clientDrafts.value(kTommaso)) == added; })) << c.what;
    }
    NutriSlotCard* lunch = view->slotCard(QStringLiteral("pranzo"));
    EXPECT_EQ(entryLines(lunch), (QStringList{"pollo 150g", "pollo 90g"}));
    EXPECT_EQ(entryLines(view->slotCard(QStringLiteral("cena"))), QStringList{"pollo 120g"});
    EXPECT_EQ(entryLines(view->slotCard(QStringLiteral("colazione"))), QStringList{"pollo 80g"});
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 4);

    // Pinned from the menu: the food moves up and the keyboard stays on it.
    type(QStringLiteral("nutriFoodSearch"), QString());
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentFoodId(), QStringLiteral("pollo"));
    QTest::keyClick(list, Qt::Key_Return);
    QWidget* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = shown<QWidget>(QStringLiteral("appMenu"))) && menu->hasFocus(); }));
    QTest::keyClicks(menu, QStringLiteral("fis"));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return d->currentPinnedIds().contains(QStringLiteral("pollo")); }));
    EXPECT_EQ(list->foodModel()->foods().value(1)->id, QStringLiteral("pollo")) << "first after the free meal";
    EXPECT_EQ(list->currentFoodId(), QStringLiteral("pollo"));

    // Tab from the list goes through the day's header to its meals, not the form below first.
    ASSERT_TRUE(waitUntil([&] { return focused() == list; }));
    QList<QWidget*> passed;
    ASSERT_TRUE(tabUntil(lunch, 12, &passed));
    QWidget* form = waitShown(QStringLiteral("nutriCustomFoodForm"));
    for (QWidget* w : passed) EXPECT_FALSE(form->isAncestorOf(w)) << w->objectName().toStdString();
    QAccessibleInterface* meal = QAccessible::queryAccessibleInterface(lunch);
    EXPECT_EQ(meal->text(QAccessible::Name), QStringLiteral("Pranzo, 2 alimenti"));
    EXPECT_EQ(childNames(lunch), (QStringList{"Pollo (petto), 150g, 247,5 kcal", "Pollo (petto), 90g, 148,5 kcal"}));
    EXPECT_EQ(lunch->currentRow(), 0);
    QTest::keyClick(lunch, Qt::Key_Down);
    EXPECT_EQ(lunch->currentRow(), 1);
    QTest::keyClick(lunch, Qt::Key_Delete);
    EXPECT_EQ(entryLines(lunch), QStringList{"pollo 150g"});
    EXPECT_EQ(lunch->currentRow(), 0) << "on the row that is left";
    EXPECT_EQ(meal->text(QAccessible::Name), QStringLiteral("Pranzo, 1 alimento"));
    // A screen reader's press on a row takes it out as a tap does.
    NutriSlotCard* dinner = view->slotCard(QStringLiteral("cena"));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(dinner)->child(0);
    ASSERT_TRUE(row && row->actionInterface());
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(dinner->entries().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dinner)->text(QAccessible::Name), QStringLiteral("Cena, nessun alimento"));
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 2);
}

TEST(NutritionistDietPdf, NamesPagesAndADayTooLongForItsPage) {
    EXPECT_EQ(nutri_pdf::dietPdfFileName(QStringLiteral("Niccolò D'Amico"), QDate(2026, 3, 5)),
              QStringLiteral("dieta_Niccol__D_Amico_2026-03-05.pdf"));
    EXPECT_EQ(nutri_pdf::dietPdfFileName(QStringLiteral("Maria Rossi 🍎"), QDate(2026, 3, 5)),
              QStringLiteral("dieta_Maria_Rossi____2026-03-05.pdf"));
    np::WeeklyPlan plan;
    plan[2].slot(QStringLiteral("pasto")).append({builtIn("uova"), 2, QStringLiteral("qty")});
    plan[2].slot(QStringLiteral("cena")).append({builtIn("salmone"), 100, QStringLiteral("g")});
    const QByteArray pdf = nutri_pdf::buildDietPdf(QString(), [](int day) { return day == 2 ? 1 : 5; }, plan,
                                                   QDateTime(QDate(2026, 3, 5), QTime(9, 30, 12)));
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 7);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_GE(testsupport::positionsInOrder(text, {"Cliente: Cliente", "Lunedì", "0 kcal · P 0 · C 0 · F 0", "Mercoledì",
                                                   "394 kcal · P 36 · C 1 · F 26", "Pasto", "×2 (~120g)", "186"})
                  .last(),
              0)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Salmone"))) << "a slot the day does not list is counted, not printed";
    EXPECT_TRUE(text.contains(QStringLiteral("Generato il 2026-03-05 09:30:12 — Movara Fit")));
    // Sixty foods in one slot do not fit a page: the export fails and names the day.
    np::WeeklyPlan full;
    for (int i = 0; i < 60; ++i) full[4].slot(QStringLiteral("pranzo")).append({builtIn("riso"), 80, QStringLiteral("g")});
    try {
        nutri_pdf::buildDietPdf(QStringLiteral("A"), [](int) { return 5; }, full, QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        ADD_FAILURE() << "no error";
    } catch (const nutri_pdf::DietPdfError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Venerdì")));
    }
}

// A person narrowing the window from 1440 px with a client's week open: the
// window follows every width, through the two-pane layout down to the compact
// page, and at 1000x700 the assign bar's PDF button and the controls of the
// page lie inside the window.
TEST_F(NutritionistWeekPlannerTest, TheClientsWeekNarrowsWithTheWindowToTheCompactPage) {
    NutritionistDashboardScreen* d = openDashboard(QSize(1440, 900));
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    ASSERT_TRUE(waitShown(QStringLiteral("nutriDietPdf")));
    keepShotSizes(QStringLiteral("nutritionist-client-week"));
    for (const int width : {1200, 1100, 1030, 1000}) {
        app->resize(width, 700);
        testsupport::waitUntilAdvancing(clock, [] { return true; });
        QCoreApplication::processEvents();
        EXPECT_EQ(app->width(), width) << "the window stops at " << app->width() << " px";
        if (width == 1100) keepShot(QStringLiteral("nutritionist-client-week-1100x700.png"));
        // In the two-pane layout the client panel's controls keep inside its visible width.
        auto* panel = d->isWide() ? shown<QScrollArea>(QStringLiteral("nutriClientPanel")) : nullptr;
        if (!panel) continue;
        const int panelRight = panel->viewport()->mapTo(app.get(), QPoint(panel->viewport()->width(), 0)).x();
        for (QWidget* w : panel->widget()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(panel) || !w->focusPolicy()) continue;
            EXPECT_LE(w->mapTo(app.get(), QPoint(w->width(), 0)).x(), panelRight)
                << width << " px: " << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !d->isWide() && waitUntilQuiet(); }));
    if (!shown<QWidget>(QStringLiteral("nutriClientPage"))) { ASSERT_TRUE(selectClient(d, kSara)); }
    QWidget* pdf = waitShown(QStringLiteral("nutriDietPdf"));
    ASSERT_TRUE(pdf);
    scrollTo(pdf);
    const QRect window = app->rect();
    const QRect pdfBox(pdf->mapTo(app.get(), QPoint(0, 0)), pdf->size());
    EXPECT_TRUE(window.contains(pdfBox)) << pdfBox.x() << "+" << pdfBox.width();
    keepShot(QStringLiteral("nutritionist-client-week-assign-bar-1000x700.png"));
    int checked = 0;
    for (QWidget* w : allShown<QWidget>()) {
        if (w->window() != app.get() || w->isWindow() || !w->focusPolicy()) continue;
        const QRect box(w->mapTo(app.get(), QPoint(0, 0)), w->size());
        EXPECT_LE(box.right(), window.right()) << w->metaObject()->className() << " " << w->objectName().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

}  // namespace nutritionist_week_planner_test
